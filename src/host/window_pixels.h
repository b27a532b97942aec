#pragma once

#include <SDL.h>

#include <optional>
#include <span>

#include "host/sdl_handles.h"
#include "raster/draw.h"
#include "ui/pixels.h"

namespace host {

// The pixels of a window's own surface (no GPU context: SDL shows them with the platform's
// plain drawing calls, such as X11 shared memory or a GDI blit) and the call that shows the
// areas a frame painted.
class WindowPixels {
 public:
  explicit WindowPixels(SDL_Window& window) : window_(window) {}

  struct Frame {
    raster::PixelView pixels;
    raster::ChannelOrder order;
    bool fresh;  // a new surface, not yet presented, whose pixels are undefined: paint it all
  };
  // The surface at the window's present size, to paint into; nothing when there is none to be
  // had now (why in SDL_GetError()).
  std::optional<Frame> acquire();

  // Shows `areas` of what was painted.
  void present(std::span<const ui::PixelRect> areas);
  // Shows all of it again, as after the window was uncovered.
  void presentAll();

 private:
  SDL_Window& window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  SurfacePtr shadow_;               // where a surface of another format is painted first
  std::optional<ui::PixelSize> size_;
  bool fresh_ = false;
};

}  // namespace host
