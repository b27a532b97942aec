#pragma once

#include "host/pixels/window_pixels.h"
#include "sdl/handles.h"

namespace host {

// A window's pixels as SDL's window surface: X11 shared memory or a GDI bitmap where SDL
// draws a window without a GPU (see drawWithoutGpu), a GPU texture elsewhere. SDL makes a new
// surface whenever the window's size changes.
class SdlSurfacePixels final : public WindowPixels {
 public:
  explicit SdlSurfacePixels(SDL_Window& window) : window_(window) {}

  std::optional<Frame> acquire() override;
  void present(std::span<const ui::PixelRect> areas) override;
  // SDL replaces its surface with a blank one at every size change, also to the same size,
  // and the new one may sit at the old one's address, where acquire() cannot tell it apart.
  void sizeChanged() override { fresh_ = true; }

 private:
  SDL_Window& window_;
  SDL_Surface* surface_ = nullptr;  // owned by the window
  sdl::SurfacePtr shadow_;          // where a surface of another format is painted first
  bool fresh_ = false;
};

}  // namespace host
