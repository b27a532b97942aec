#include "host/wayland/surface_scale.h"

#include <algorithm>
#include <cmath>

namespace host {

int integerScale(std::span<const int> entered, std::span<const int> all) {
  const std::span<const int> from = entered.empty() ? all : entered;
  int scale = 1;
  for (const int s : from) scale = std::max(scale, s);
  return scale;
}

SurfaceLayout surfaceLayout(ui::PixelSize window, int barHeight, SurfaceScale scale) {
  const double ratio = scale.ratio();
  const auto device = [&](int logical) { return static_cast<int>(std::lround(logical * ratio)); };
  SurfaceLayout layout;
  layout.ratio = ratio;
  layout.buffer = {device(window.width), device(window.height)};
  const int bar = std::clamp(barHeight, 0, window.height);
  // The page's height is rounded as the page lays itself out, so that it covers its part of
  // the buffer exactly; the bar takes the rest, which is off by a pixel at most.
  const int barPixels = std::max(0, layout.buffer.height - device(window.height - bar));
  layout.bar = {0, 0, layout.buffer.width, barPixels};
  layout.page = {0, barPixels, layout.buffer.width, layout.buffer.height - barPixels};
  layout.pageSize = {static_cast<double>(window.width), static_cast<double>(window.height - bar)};
  return layout;
}

}  // namespace host
