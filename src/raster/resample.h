#pragma once

#include "raster/sprite.h"

namespace raster {

// `source` scaled to `size` with a tent filter as wide as one source pixel or one target
// pixel, whichever is wider: bilinear when enlarging, and when shrinking every source pixel
// counts, so fine lines and edges stay smooth instead of breaking up. Works on premultiplied
// pixels, so transparent surroundings leave no dark fringe, and only where the source is not
// transparent: empty space costs nothing. The same size returns `source`. The memory of
// `previous` (an earlier result no longer needed) is used again where it can be.
Sprite resample(const Sprite& source, ui::PixelSize size, Sprite previous = {});

}  // namespace raster
