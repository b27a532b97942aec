#pragma once

#include <memory>
#include <optional>
#include <span>

#include "raster/draw.h"
#include "ui/values/pixels.h"

// SDL's types pass through here by reference only.
struct SDL_Window;

namespace host {

// A window's pixels in memory, painted by the program and shown with the platform's plain
// drawing calls: no GPU context, so none of a graphics driver's start-up time or memory.
class WindowPixels {
 public:
  virtual ~WindowPixels() = default;

  struct Frame {
    raster::PixelView pixels;
    raster::ChannelOrder order;
    bool fresh;  // pixels not yet presented whose content is undefined: paint them all
  };
  // The pixels at the window's present size, to paint into; nothing when there are none to be
  // had now (why in SDL_GetError()).
  virtual std::optional<Frame> acquire() = 0;

  // Shows `areas` of what was painted.
  virtual void present(std::span<const ui::PixelRect> areas) = 0;
  // Told whenever SDL reports a change of the window's size, even to the size it had.
  virtual void sizeChanged() {}
  // Shows all of it again, as after the window was uncovered.
  void presentAll();

 protected:
  std::optional<ui::PixelSize> size_;  // of the last frame acquired
};

// The best way to reach `window`'s pixels on this platform.
std::unique_ptr<WindowPixels> windowPixelsOf(SDL_Window& window);

}  // namespace host
