#pragma once

#include <span>

#include "ui/values/geometry.h"
#include "ui/values/pixels.h"

namespace host {

// How many device pixels a surface has per logical pixel, and how the compositor is told.
struct SurfaceScale {
  // In 120ths, as wp_fractional_scale_v1 gives it (180 for 150 %).
  int per120 = 120;
  // Shown through a viewport at the logical size from a buffer of the exact device size (the
  // fractional-scale protocol); else a whole wl_surface buffer scale (per120 a multiple of 120).
  bool viewport = false;

  double ratio() const { return per120 / 120.0; }
  // The buffer scale to set on the surface: 1 when a viewport scales it.
  int bufferScale() const { return viewport ? 1 : per120 / 120; }
  friend bool operator==(const SurfaceScale&, const SurfaceScale&) = default;
};

// The whole scale a surface wants where only outputs' integer scales are told: the largest
// scale of the outputs it is on (`entered`); before it is on any, the largest of all outputs
// (`all`), so that the first buffer is already the right one on a single output; 1 with none.
int integerScale(std::span<const int> entered, std::span<const int> all);

// Where a window's page goes in its buffer: a title bar of `barHeight` logical pixels across
// the top (0 with none), the page below it.
struct SurfaceLayout {
  ui::PixelSize buffer;  // device pixels: round(logical size x ratio), as the
                         // fractional-scale protocol asks; exact at a whole scale
  ui::PixelRect bar;     // device pixels: what the page leaves (barHeight x ratio, give or
                         // take the pixel the two roundings differ by)
  ui::PixelRect page;    // device pixels: the page's logical height x ratio, rounded as the
                         // page rounds its own, so it covers its part exactly
  ui::Size pageSize;     // logical pixels
  double ratio = 1;      // device pixels per logical pixel, the same on both axes

  friend bool operator==(const SurfaceLayout&, const SurfaceLayout&) = default;
};

// `window` is the window's logical size, as the compositor configures it (bar included). A
// bar taller than the window leaves the page empty.
SurfaceLayout surfaceLayout(ui::PixelSize window, int barHeight, SurfaceScale scale);

}  // namespace host
