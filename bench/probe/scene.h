#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the home page shows what, read from the shared scene description (tests/lib/scene.txt)
// that every check of the real program on a screen uses. Positions are fractions of the
// window's width (x) and height (y).

namespace probe {

struct Fraction {
  double x = 0;
  double y = 0;
};

// The row along which the truck's left end is found, scanning right from `from`, and where
// that end lies at rest and after the motion.
struct TruckRow {
  double y = 0;
  double from = 0;
  double rest = 0;
  double moved = 0;
};

// A point inside an opaque part of a picture at rest.
struct DrawnPoint {
  std::string picture;  // the first word of the point's name: "desk" for desk_apron
  Fraction at;
};

struct Scene {
  std::uint32_t background = 0;  // 0xRRGGBB
  // How far (colourDistance) from the background a pixel must be to count as a picture's.
  int drawnDistance = 0;
  std::vector<Fraction> page;  // points that show the bare page
  std::vector<DrawnPoint> drawn;
  Fraction truckTap;  // where a tap sends the truck
  TruckRow truckRow;
  double truckSeconds = 0;  // how long the truck takes from rest to moved, at constant speed
};

// Throws std::runtime_error naming the file and line when the file cannot be read, a line is
// malformed or of a kind no reader of the file knows (as the shell's and the browser test's
// readers do), or a fact the probe needs is missing. Kinds that only other checks use are
// checked for their shape and skipped.
Scene readScene(const std::string& path);

}  // namespace probe
