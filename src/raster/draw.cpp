#include "raster/draw.h"

#include <algorithm>
#include <cstring>

namespace raster {
namespace {

// A row at a time, each a call of its own: a browser's WebAssembly engine runs a function's
// first calls from quickly made code and swaps in optimised code between calls, never during
// one, so a whole picture in one call would be painted entirely by the slow first code.
[[gnu::noinline]] void fillRow(std::uint32_t* row, int width, std::uint32_t pixel) {
  std::fill_n(row, width, pixel);
}

[[gnu::noinline]] void drawRow(std::uint32_t* to, std::span<const Sprite::Run> runs,
                               const Sprite& sprite, int left, int areaLeft, int areaRight) {
  for (const Sprite::Run& run : runs) {
    const int begin = std::max(areaLeft, left + run.start);
    const int end = std::min(areaRight, left + run.start + run.length);
    if (begin >= end) continue;
    const std::uint32_t* from = sprite.pixels(run) + (begin - left - run.start);
    if (run.opaque) {
      std::memcpy(to + begin, from, static_cast<std::size_t>(end - begin) * 4);
    } else {
      for (int x = begin; x < end; ++x) to[x] = over(from[x - begin], to[x]);
    }
  }
}

}  // namespace

void fill(const PixelView& target, ui::PixelRect area, std::uint32_t pixel) {
  area = ui::intersection(area, target.bounds());
  if (area.empty()) return;
  // One row filled, the others copied from it: a copy is one instruction in WebAssembly, which
  // a browser runs at full speed even before it has optimised the code around it.
  const std::uint32_t* first = target.row(area.top) + area.left;
  fillRow(target.row(area.top) + area.left, area.width, pixel);
  for (int y = area.top + 1; y < area.bottom(); ++y)
    std::memcpy(target.row(y) + area.left, first, static_cast<std::size_t>(area.width) * 4);
}

void draw(const PixelView& target, const Sprite& sprite, int left, int top, ui::PixelRect clip) {
  if (sprite.empty()) return;
  const ui::PixelRect area =
      ui::intersection(ui::intersection(clip, target.bounds()),
                       {left, top, sprite.size().width, sprite.size().height});
  for (int y = area.top; y < area.bottom(); ++y) {
    drawRow(target.row(y), sprite.runs(y - top), sprite, left, area.left, area.right());
  }
}

}  // namespace raster
