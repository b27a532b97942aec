#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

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
  struct Free {
    void operator()(std::uint32_t* pixels) const { std::free(pixels); }
  };
  // Not cleared when made: a fresh frame is painted whole before it is shown, and clearing
  // megabytes costs the first frame time.
  std::unique_ptr<std::uint32_t[], Free> pixels_;
  std::size_t capacity_ = 0;
  bool fresh_ = false;
};

}  // namespace host
