#pragma once

#include <cstdint>
#include <vector>

#include "host/pixels/window_pixels.h"

namespace host {

// The page's canvas as the window's pixels: painted in the program's memory at the canvas's
// full backing-store size (the viewport times the device's pixel ratio, which the host keeps it
// at), and shown by copying just the painted areas onto the canvas.
class BrowserPixels final : public WindowPixels {
 public:
  std::optional<Frame> acquire() override;
  void present(std::span<const ui::PixelRect> areas) override;

 private:
  std::vector<std::uint32_t> pixels_;
  bool fresh_ = false;
};

}  // namespace host
