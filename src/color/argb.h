#pragma once

#include <cstdint>

namespace color {

// A colour packed as 0xAARRGGBB, the layout pixel buffers and window systems hand around.
using Argb = std::uint32_t;

constexpr int alphaOf(Argb argb) {
  return static_cast<int>((argb >> 24) & 0xFFu);
}
constexpr int redOf(Argb argb) {
  return static_cast<int>((argb >> 16) & 0xFFu);
}
constexpr int greenOf(Argb argb) {
  return static_cast<int>((argb >> 8) & 0xFFu);
}
constexpr int blueOf(Argb argb) {
  return static_cast<int>(argb & 0xFFu);
}

// An opaque colour from 8-bit channels; each channel must already lie in 0..255.
constexpr Argb argbFromRgb(int red, int green, int blue) {
  return 0xFF000000u | (static_cast<Argb>(red) << 16) | (static_cast<Argb>(green) << 8) |
         static_cast<Argb>(blue);
}

}  // namespace color
