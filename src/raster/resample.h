#pragma once

#include "raster/bitmap.h"

namespace raster {

// `source` scaled to `size` with a tent filter as wide as one source pixel or one target
// pixel, whichever is wider: bilinear when enlarging, and when shrinking every source pixel
// counts, so fine lines and edges stay smooth instead of breaking up. Works on premultiplied
// pixels, so transparent surroundings leave no dark fringe. The same size returns `source`.
Bitmap resample(const Bitmap& source, ui::PixelSize size);

}  // namespace raster
