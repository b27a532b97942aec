#include "raster/draw.h"

#include <algorithm>
#include <cstring>

#include "raster/row_calls.h"

namespace raster {
namespace {

// A row at a time (see row_calls.h).
PULLEY_ROW_CALL void fillRow(std::uint32_t* row, int width, std::uint32_t pixel) {
  std::fill_n(row, width, pixel);
}

PULLEY_ROW_CALL void drawRow(std::uint32_t* to, std::span<const Sprite::Run> runs,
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
  // One row filled, the others copied from it: a copy is as quick as filling, and quicker
  // where code starts out unoptimised (row_calls.h), since it needs no loop of ours.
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
