#pragma once

#include "raster/bitmap.h"
#include "sdl/handles.h"

namespace pictures {

// A decoded picture's pixels as a premultiplied bitmap in `order`. Converts in place where
// the surface already holds 32-bit pixels with alpha (what PNG pictures with transparency
// decode to), so a large picture is never held twice; the bitmap keeps the surface alive.
// Empty when SDL cannot convert the surface's format.
raster::Bitmap toBitmap(sdl::SurfacePtr surface, raster::ChannelOrder order);

}  // namespace pictures
