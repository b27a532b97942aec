#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/wayland/surface_scale.h"
#include "host/wayland/title_bar.h"
#include "host/wayland/wayland_globals.h"

namespace host {

// The program's toplevel window on Wayland: its surface, its xdg_toplevel (title, app id,
// size, full screen, close), who draws its frame (the compositor where it offers
// xdg-decoration and agrees; else our title bar) and its scale (fractional through a viewport
// where offered, else the largest integer scale of the outputs it is on).
class WaylandWindow {
 public:
  class Listener {
   public:
    // Its size, full screen, frame or scale changed (or the first configure came): lay the
    // page out anew and draw a frame.
    virtual void windowChanged() = 0;
    virtual void closeRequested() = 0;

   protected:
    ~Listener() = default;
  };

  // The page's size in logical pixels for a first window with `room` to fit in (the
  // compositor's bounds for a window, else the first output's size; none when neither is told)
  // and a title bar of `barHeight` (0 with none) above the page.
  using FirstPageSize =
      std::function<ui::PixelSize(std::optional<ui::PixelSize> room, int barHeight)>;

  // A window whose page is as `firstPageSize` says until the compositor or the user sizes it;
  // `appId` names the .desktop file. Nothing shows until its first buffer is committed, after
  // the first configure (configured()).
  WaylandWindow(WaylandGlobals& globals, const char* title, const char* appId,
                FirstPageSize firstPageSize, Listener& listener);
  ~WaylandWindow();
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  wl_surface& surface() const { return *surface_; }
  bool configured() const { return configured_; }
  bool fullScreen() const { return fullScreen_; }
  // Whether the window draws its own title bar and edges: the compositor draws none, and the
  // window is not full screen.
  bool framed() const { return !serverSide_ && !fullScreen_; }
  // The window's logical size, its own frame included.
  ui::PixelSize size() const { return size_; }
  SurfaceScale scale() const;
  SurfaceLayout layout() const;

  void setFullScreen(bool fullScreen);
  // Hands an interactive move or resize (xdg_toplevel's edges) to the compositor, for the
  // press `serial` of `seat`.
  void move(wl_seat& seat, std::uint32_t serial);
  void resize(wl_seat& seat, std::uint32_t serial, std::uint32_t edges);

  // Tells the compositor how the buffer about to be committed maps to the surface.
  void prepareCommit(const SurfaceLayout& layout);
  // An output's scale changed, or an output went: the window's integer scale may follow.
  void outputsChanged();

 private:
  static void toplevelConfigure(void* self, xdg_toplevel*, std::int32_t width, std::int32_t height,
                                wl_array* states);
  static void toplevelClose(void* self, xdg_toplevel*);
  static void toplevelBounds(void* self, xdg_toplevel*, std::int32_t width, std::int32_t height);
  static void surfaceConfigure(void* self, xdg_surface* surface, std::uint32_t serial);
  static void decorationConfigure(void* self, zxdg_toplevel_decoration_v1*, std::uint32_t mode);
  static void preferredScale(void* self, wp_fractional_scale_v1*, std::uint32_t scale);
  static void entered(void* self, wl_surface*, wl_output* output);
  static void left(void* self, wl_surface*, wl_output* output);
  void rescale();

  WaylandGlobals& globals_;
  Listener& listener_;
  const FirstPageSize firstPageSize_;
  std::optional<ui::PixelSize> bounds_;  // as the compositor last told them
  wl::SurfacePtr surface_;
  wl::FractionalScalePtr fractional_;
  wl::ViewportPtr viewport_;
  wl::XdgSurfacePtr xdgSurface_;
  wl::ToplevelPtr toplevel_;
  wl::DecorationPtr decoration_;

  bool configured_ = false;
  ui::PixelSize size_;
  std::optional<ui::PixelSize> windowedSize_;  // the size to come back to from full screen
  bool fullScreen_ = false;
  bool serverSide_ = false;
  // What the next configure brings.
  ui::PixelSize pendingSize_;
  bool pendingFullScreen_ = false;
  bool pendingServerSide_ = false;

  std::vector<wl_output*> entered_;
  int integerScale_ = 1;
  int per120_ = 0;  // from the fractional-scale protocol; 0 until told
  int committedBufferScale_ = 1;
};

}  // namespace host
