#include "raster/draw.h"

#include <algorithm>
#include <cstring>

namespace raster {

void fill(const PixelView& target, ui::PixelRect area, std::uint32_t pixel) {
  area = ui::intersection(area, target.bounds());
  for (int y = area.top; y < area.bottom(); ++y) {
    std::fill_n(target.row(y) + area.left, area.width, pixel);
  }
}

void draw(const PixelView& target, const Sprite& sprite, int left, int top, ui::PixelRect clip) {
  if (sprite.empty()) return;
  const ui::PixelRect area =
      ui::intersection(ui::intersection(clip, target.bounds()),
                       {left, top, sprite.size().width, sprite.size().height});
  for (int y = area.top; y < area.bottom(); ++y) {
    std::uint32_t* to = target.row(y);
    for (const Sprite::Run& run : sprite.runs(y - top)) {
      const int begin = std::max(area.left, left + run.start);
      const int end = std::min(area.right(), left + run.start + run.length);
      if (begin >= end) continue;
      const std::uint32_t* from = sprite.pixels(run) + (begin - left - run.start);
      if (run.opaque) {
        std::memcpy(to + begin, from, static_cast<std::size_t>(end - begin) * 4);
      } else {
        for (int x = begin; x < end; ++x) to[x] = over(from[x - begin], to[x]);
      }
    }
  }
}

}  // namespace raster
