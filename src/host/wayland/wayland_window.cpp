#include "host/wayland/wayland_window.h"

#include <algorithm>

namespace host {
namespace {

// The smallest page worth showing the scene on.
constexpr int kMinimumPageWidth = 160;
constexpr int kMinimumPageHeight = 90;

}  // namespace

WaylandWindow::WaylandWindow(WaylandGlobals& globals, const char* title, const char* appId,
                             FirstPageSize firstPageSize, Listener& listener)
    : globals_(globals), listener_(listener), firstPageSize_(std::move(firstPageSize)) {
  surface_.reset(wl_compositor_create_surface(&globals_.compositor()));
  static constexpr wl_surface_listener kSurfaceListener = {entered, left};
  wl_surface_add_listener(surface_.get(), &kSurfaceListener, this);

  if (globals_.fractionalScales() && globals_.viewporter()) {
    static constexpr wp_fractional_scale_v1_listener kFractionalListener = {preferredScale};
    fractional_.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
        globals_.fractionalScales(), surface_.get()));
    wp_fractional_scale_v1_add_listener(fractional_.get(), &kFractionalListener, this);
    viewport_.reset(wp_viewporter_get_viewport(globals_.viewporter(), surface_.get()));
  }
  rescale();

  static constexpr xdg_surface_listener kXdgSurfaceListener = {surfaceConfigure};
  xdgSurface_.reset(xdg_wm_base_get_xdg_surface(&globals_.wmBase(), surface_.get()));
  xdg_surface_add_listener(xdgSurface_.get(), &kXdgSurfaceListener, this);
  static constexpr xdg_toplevel_listener kToplevelListener = {
      .configure = toplevelConfigure,
      .close = toplevelClose,
      .configure_bounds = toplevelBounds,
      .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {}};
  toplevel_.reset(xdg_surface_get_toplevel(xdgSurface_.get()));
  xdg_toplevel_add_listener(toplevel_.get(), &kToplevelListener, this);
  xdg_toplevel_set_title(toplevel_.get(), title);
  xdg_toplevel_set_app_id(toplevel_.get(), appId);
  xdg_toplevel_set_min_size(toplevel_.get(), kMinimumPageWidth,
                            kMinimumPageHeight + kTitleBarHeight);

  if (globals_.decorations()) {
    static constexpr zxdg_toplevel_decoration_v1_listener kDecorationListener = {
        decorationConfigure};
    decoration_.reset(zxdg_decoration_manager_v1_get_toplevel_decoration(globals_.decorations(),
                                                                         toplevel_.get()));
    zxdg_toplevel_decoration_v1_add_listener(decoration_.get(), &kDecorationListener, this);
    zxdg_toplevel_decoration_v1_set_mode(decoration_.get(),
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  // The first commit, without a buffer, asks for the first configure.
  wl_surface_commit(surface_.get());
}

WaylandWindow::~WaylandWindow() {
  // The decoration object goes before its toplevel, the toplevel before its surface.
  decoration_.reset();
  toplevel_.reset();
  xdgSurface_.reset();
  viewport_.reset();
  fractional_.reset();
  surface_.reset();
}

SurfaceScale WaylandWindow::scale() const {
  if (viewport_ && per120_ > 0) return {per120_, true};
  return {integerScale_ * 120, false};
}

SurfaceLayout WaylandWindow::layout() const {
  return surfaceLayout(size_, framed() ? kTitleBarHeight : 0, scale());
}

void WaylandWindow::setFullScreen(bool fullScreen) {
  if (fullScreen) {
    xdg_toplevel_set_fullscreen(toplevel_.get(), nullptr);
  } else {
    xdg_toplevel_unset_fullscreen(toplevel_.get());
  }
}

void WaylandWindow::move(wl_seat& seat, std::uint32_t serial) {
  xdg_toplevel_move(toplevel_.get(), &seat, serial);
}

void WaylandWindow::resize(wl_seat& seat, std::uint32_t serial, std::uint32_t edges) {
  xdg_toplevel_resize(toplevel_.get(), &seat, serial, edges);
}

void WaylandWindow::prepareCommit(const SurfaceLayout& layout) {
  if (viewport_) {
    // A viewport's destination, once set, also holds at a whole scale.
    wp_viewport_set_destination(viewport_.get(), size_.width, size_.height);
    (void)layout;
    return;
  }
  const int bufferScale = scale().bufferScale();
  if (bufferScale != committedBufferScale_) {
    wl_surface_set_buffer_scale(surface_.get(), bufferScale);
    committedBufferScale_ = bufferScale;
  }
}

void WaylandWindow::outputsChanged() {
  rescale();
}

void WaylandWindow::rescale() {
  std::vector<int> entered;
  for (wl_output* output : entered_) entered.push_back(globals_.scaleOf(output));
  const std::vector<int> all = globals_.outputScales();
  const int scale = integerScale(entered, all);
  if (scale == integerScale_) return;
  integerScale_ = scale;
  if (configured_ && !(viewport_ && per120_ > 0)) listener_.windowChanged();
}

void WaylandWindow::toplevelConfigure(void* self, xdg_toplevel*, std::int32_t width,
                                      std::int32_t height, wl_array* states) {
  auto& w = *static_cast<WaylandWindow*>(self);
  w.pendingSize_ = {width, height};
  w.pendingFullScreen_ = false;
  const auto* state = static_cast<const std::uint32_t*>(states->data);
  for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
    if (state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN) w.pendingFullScreen_ = true;
  }
}

void WaylandWindow::toplevelClose(void* self, xdg_toplevel*) {
  static_cast<WaylandWindow*>(self)->listener_.closeRequested();
}

void WaylandWindow::toplevelBounds(void* self, xdg_toplevel*, std::int32_t width,
                                   std::int32_t height) {
  auto& w = *static_cast<WaylandWindow*>(self);
  if (width > 0 && height > 0) {
    w.bounds_ = ui::PixelSize{width, height};
  } else {
    w.bounds_.reset();
  }
}

void WaylandWindow::decorationConfigure(void* self, zxdg_toplevel_decoration_v1*,
                                        std::uint32_t mode) {
  static_cast<WaylandWindow*>(self)->pendingServerSide_ =
      mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE;
}

void WaylandWindow::surfaceConfigure(void* self, xdg_surface* surface, std::uint32_t serial) {
  auto& w = *static_cast<WaylandWindow*>(self);
  xdg_surface_ack_configure(surface, serial);
  const bool wasFullScreen = w.fullScreen_;
  const ui::PixelSize was = w.size_;
  const bool wasServerSide = w.serverSide_;
  w.fullScreen_ = w.pendingFullScreen_;
  w.serverSide_ = w.pendingServerSide_;
  if (w.fullScreen_ && !wasFullScreen && w.configured_) w.windowedSize_ = w.size_;
  const int bar = w.framed() ? kTitleBarHeight : 0;
  if (w.pendingSize_.width > 0 && w.pendingSize_.height > 0) {
    w.size_ = w.pendingSize_;
  } else if (!w.fullScreen_ && w.windowedSize_) {
    // Back from full screen to the size it had, as the compositor left it to us.
    w.size_ = *w.windowedSize_;
  } else if (!w.configured_ || w.serverSide_ != wasServerSide) {
    const ui::PixelSize page =
        w.firstPageSize_(w.bounds_ ? w.bounds_ : w.globals_.firstOutputSize(), bar);
    w.size_ = {page.width, page.height + bar};
  }
  if (!w.fullScreen_) w.windowedSize_.reset();
  const bool first = !w.configured_;
  w.configured_ = true;
  if (first || w.size_ != was || w.fullScreen_ != wasFullScreen || w.serverSide_ != wasServerSide) {
    w.listener_.windowChanged();
  }
}

void WaylandWindow::preferredScale(void* self, wp_fractional_scale_v1*, std::uint32_t scale) {
  auto& w = *static_cast<WaylandWindow*>(self);
  const int per120 = static_cast<int>(std::clamp<std::uint32_t>(scale, 120, 120 * 8));
  if (per120 == w.per120_) return;
  w.per120_ = per120;
  if (w.configured_) w.listener_.windowChanged();
}

void WaylandWindow::entered(void* self, wl_surface*, wl_output* output) {
  auto& w = *static_cast<WaylandWindow*>(self);
  w.entered_.push_back(output);
  w.rescale();
}

void WaylandWindow::left(void* self, wl_surface*, wl_output* output) {
  auto& w = *static_cast<WaylandWindow*>(self);
  w.entered_.erase(std::remove(w.entered_.begin(), w.entered_.end(), output), w.entered_.end());
  w.rescale();
}

}  // namespace host
