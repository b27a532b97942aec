#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster/pixel_canvas.h"
#include "ui/canvas_recording.h"

namespace raster {

// Plays `frame` back into each of `areas` (of a picture `width` pixels wide) a band of at most
// `bandRows` rows at a time: each band is painted into `band`, made to hold `width` x
// `bandRows` pixels (its memory is used again from frame to frame), and handed to
// `show(view, part)` with the part of the area it holds, in the picture's coordinates. The
// picture's pixels never exist whole.
template <typename Show>
void paintInBands(const ui::CanvasRecording& frame, std::span<const ui::PixelRect> areas, int width,
                  int bandRows, ChannelOrder order, SpriteSource& sprites,
                  std::vector<std::uint32_t>& band, Show show) {
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(bandRows);
  if (band.size() < needed) band.resize(needed);
  for (const ui::PixelRect& area : areas) {
    for (int top = area.top; top < area.bottom(); top += bandRows) {
      const ui::PixelRect part{area.left, top, area.width, std::min(bandRows, area.bottom() - top)};
      const PixelView view{band.data(), width, part.height, width, top};
      PixelCanvas canvas(view, order, sprites);
      frame.playBack(canvas, part);
      show(view, part);
    }
  }
}

}  // namespace raster
