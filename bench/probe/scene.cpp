/*
 * Turns the text of a scene description into a Scene, one line at a time, and throws at the first
 * line it cannot accept. The first word of a line picks the branch that checks the rest, and one
 * vector of numbers is reused for all lines. Only after the last line does it check that each
 * needed fact was given, so facts may come in any order. Points of the page and of pictures add
 * up, while a repeated single fact replaces the earlier one.
 */
#include "scene.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace probe {
namespace {

// Never returns, so the code after each call can rely on the fields having been read.
[[noreturn]] void malformed(const std::string& path, int line, const std::string& why) {
  throw std::runtime_error(path + ":" + std::to_string(line) + ": " + why);
}

// Reads `count` numbers from the rest of a line; false when there are fewer or more.
bool readNumbers(std::istringstream& fields, std::vector<double>& numbers, std::size_t count) {
  numbers.assign(count, 0);
  for (double& number : numbers) {
    if (!(fields >> number)) return false;
  }
  std::string extra;
  // A further word means too many fields: with a count of 2, "0.425 0.22 1" is refused, and so is
  // "0.22x", whose x is left over.
  return !(fields >> extra);
}

// A line's words, one space apart, as the messages of every reader of the file name a line.
std::string words(const std::string& text) {
  std::istringstream fields(text);
  std::string word;
  std::string joined;
  while (fields >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace

Scene readScene(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the scene description " + path);
  Scene scene;
  bool hasBackground = false;
  bool hasTap = false;
  bool hasRow = false;
  std::string text;
  std::vector<double> numbers;
  for (int line = 1; std::getline(in, text); ++line) {
    // Without a '#', find gives npos and substr keeps the whole line. Blank and comment lines are
    // skipped below but still counted, so messages give the line an editor shows.
    text = text.substr(0, text.find('#'));
    std::istringstream fields(text);
    std::string kind;
    if (!(fields >> kind)) continue;
    if (kind == "background") {
      std::string hex;
      std::string extra;
      // Length and digits are checked before std::stoul, which would stop quietly at a bad digit,
      // reading FFFBFG as FFFBF.
      if (!(fields >> hex) || hex.size() != 6 ||
          hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
          (fields >> extra)) {
        malformed(path, line, "background needs one RRGGBB colour");
      }
      scene.background = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
      hasBackground = true;
    } else if (kind == "drawn_distance") {
      // The range is checked before the cast, because converting a double that does not fit an int
      // is undefined. The cast drops the fraction, so 4.5 becomes 4 and is refused as unequal.
      if (!readNumbers(fields, numbers, 1) || !(numbers[0] >= 1 && numbers[0] <= 765) ||
          numbers[0] != static_cast<int>(numbers[0])) {
        malformed(path, line, "drawn_distance needs one whole number from 1 to 765");
      }
      scene.drawnDistance = static_cast<int>(numbers[0]);
    } else if (kind == "page" || kind == "drawn" || kind == "tap") {
      std::string name;
      if (!(fields >> name) || !readNumbers(fields, numbers, 2)) {
        malformed(path, line, kind + " needs NAME X Y");
      }
      const Fraction point{numbers[0], numbers[1]};
      if (kind == "page") scene.page.push_back(point);
      // The picture is the name up to its first underscore, "truck" for truck_cab; a name without
      // one is kept whole.
      if (kind == "drawn") scene.drawn.push_back({name.substr(0, name.find('_')), point});
      if (kind == "tap" && name == "truck") {
        scene.truckTap = point;
        hasTap = true;
      }
    } else if (kind == "box" || kind == "outline") {
      // Known, but the probe has no use for them.
      std::string name;
      if (!(fields >> name) || !readNumbers(fields, numbers, 4)) {
        malformed(path, line, kind + " needs NAME and four numbers");
      }
    } else if (kind == "truck_row") {
      if (!readNumbers(fields, numbers, 4))
        malformed(path, line, "truck_row needs Y FROM REST MOVED");
      scene.truckRow = {numbers[0], numbers[1], numbers[2], numbers[3]};
      hasRow = true;
    } else if (kind == "focus_ring") {
      // Known, but the probe never moves the keyboard's focus.
      std::string ring;
      std::string halo;
      if (!(fields >> ring >> halo) || !readNumbers(fields, numbers, 1)) {
        malformed(path, line, "focus_ring needs RING HALO GAP");
      }
    } else if (kind == "mass_column") {
      if (!readNumbers(fields, numbers, 5))
        malformed(path, line, "mass_column needs X FROM TO REST MOVED");
    } else if (kind == "truck_seconds") {
      if (!readNumbers(fields, numbers, 1) || numbers[0] <= 0) {
        malformed(path, line, "truck_seconds needs one positive number");
      }
      scene.truckSeconds = numbers[0];
    } else {
      malformed(path, line, "unknown line: " + words(text));
    }
  }
  const auto missing = [&](const std::string& what) {
    throw std::runtime_error(path + ": no " + what);
  };
  // Background, tap and row need flags because zeros are valid there, such as black for the
  // background. Seconds and distance need none: their lines refuse 0, so 0 can only mean that none
  // was given.
  if (!hasBackground) missing("background");
  if (scene.page.empty()) missing("page point");
  if (scene.drawn.empty()) missing("drawn point");
  if (!hasTap) missing("truck tap");
  if (!hasRow) missing("truck_row");
  if (scene.truckSeconds <= 0) missing("truck_seconds");
  if (scene.drawnDistance == 0) missing("drawn_distance");
  return scene;
}

}  // namespace probe
