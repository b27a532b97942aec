/*
 * Shows the last acquired frame again as a single area; before a first acquire() has set size_
 * there is nothing to show.
 */
#include "host/pixels/window_pixels.h"

namespace host {

void WindowPixels::presentAll() {
  if (!size_) return;
  const ui::PixelRect all{0, 0, size_->width, size_->height};
  present(std::span(&all, 1));
}

}  // namespace host
