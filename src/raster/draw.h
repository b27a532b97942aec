#pragma once

#include <cstdint>

#include "raster/sprite.h"
#include "ui/values/pixels.h"

namespace raster {

// Pixels to paint on, owned elsewhere (a window's surface): `stride` pixels from one row to
// the next.
struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  // The row of the whole picture that `pixels` starts at: a band of a larger picture is
  // painted in that picture's coordinates.
  int top = 0;

  std::uint32_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y - top) * stride; }
  ui::PixelRect bounds() const { return {0, top, width, height}; }
};

// Sets every pixel of `area` (clipped to the target) to `pixel`.
void fill(const PixelView& target, ui::PixelRect area, std::uint32_t pixel);

// Draws `sprite` with its top-left corner at (left, top), over what is there (premultiplied
// source-over), only inside `clip` (clipped to the target). Target pixels keep the opacity
// they had or gain it; on an opaque target, the result is opaque.
void draw(const PixelView& target, const Sprite& sprite, int left, int top, ui::PixelRect clip);

// One premultiplied pixel over another.
inline std::uint32_t over(std::uint32_t source, std::uint32_t target) {
  const std::uint32_t keep = 255 - (source >> 24);
  // Two channels at a time, each multiplied by `keep` and divided by 255 with rounding.
  std::uint32_t redBlue = (target & 0x00FF00FFu) * keep + 0x00800080u;
  redBlue = ((redBlue + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t alphaGreen = ((target >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
  alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return source + (redBlue | alphaGreen);
}

}  // namespace raster
