#pragma once

#include <cstdint>
#include <cstdlib>

// How the probe tells colours on the screen apart.

namespace probe {

// The sum of the differences of the three channels of two 0xRRGGBB colours.
inline int colourDistance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return sum;
}

// The page colour, give or take rounding.
inline bool isPage(std::uint32_t colour, std::uint32_t background) {
  return colourDistance(colour, background) <= 3;
}

// Clearly part of a picture, not a faint filtering fringe at its edge: further from the page
// colour than the scene's drawn distance.
inline bool isDrawn(std::uint32_t colour, std::uint32_t background, int drawnDistance) {
  return colourDistance(colour, background) > drawnDistance;
}

}  // namespace probe
