#pragma once

#include <fractional-scale-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/wayland/wayland_handles.h"
#include "ui/values/pixels.h"

namespace host {

namespace wl {
PULLEY_WAYLAND_HANDLE(xdg_wm_base, xdg_wm_base_destroy);
PULLEY_WAYLAND_HANDLE(xdg_surface, xdg_surface_destroy);
PULLEY_WAYLAND_HANDLE(xdg_toplevel, xdg_toplevel_destroy);
PULLEY_WAYLAND_HANDLE(zxdg_decoration_manager_v1, zxdg_decoration_manager_v1_destroy);
PULLEY_WAYLAND_HANDLE(zxdg_toplevel_decoration_v1, zxdg_toplevel_decoration_v1_destroy);
PULLEY_WAYLAND_HANDLE(wp_viewporter, wp_viewporter_destroy);
PULLEY_WAYLAND_HANDLE(wp_viewport, wp_viewport_destroy);
PULLEY_WAYLAND_HANDLE(wp_fractional_scale_manager_v1, wp_fractional_scale_manager_v1_destroy);
PULLEY_WAYLAND_HANDLE(wp_fractional_scale_v1, wp_fractional_scale_v1_destroy);
using WmBasePtr = Handle<xdg_wm_base>;
using XdgSurfacePtr = Handle<xdg_surface>;
using ToplevelPtr = Handle<xdg_toplevel>;
using DecorationManagerPtr = Handle<zxdg_decoration_manager_v1>;
using DecorationPtr = Handle<zxdg_toplevel_decoration_v1>;
using ViewporterPtr = Handle<wp_viewporter>;
using ViewportPtr = Handle<wp_viewport>;
using FractionalManagerPtr = Handle<wp_fractional_scale_manager_v1>;
using FractionalScalePtr = Handle<wp_fractional_scale_v1>;
}  // namespace wl

// The connection to a compositor and the globals the window uses, bound once it has told them
// all. Outputs are followed as they come, go and change their scale.
class WaylandGlobals {
 public:
  // The compositor the environment names, once it has answered with wl_compositor (4 or
  // later), wl_shm and xdg_wm_base; null otherwise, with `why` saying in a few words what was
  // missing (empty when no compositor answered at all).
  static std::unique_ptr<WaylandGlobals> connect(std::string& why);
  ~WaylandGlobals();
  WaylandGlobals(const WaylandGlobals&) = delete;
  WaylandGlobals& operator=(const WaylandGlobals&) = delete;

  wl_display& display() const { return *display_; }
  wl_compositor& compositor() const { return *compositor_; }
  wl_shm& shm() const { return *shm_; }
  xdg_wm_base& wmBase() const { return *wmBase_; }
  // Each null where the compositor offers none.
  wl_seat* seat() const { return seat_.get(); }
  zxdg_decoration_manager_v1* decorations() const { return decorations_.get(); }
  wp_viewporter* viewporter() const { return viewporter_.get(); }
  wp_fractional_scale_manager_v1* fractionalScales() const { return fractional_.get(); }

  // What the seat has (wl_seat's capability bits: pointer, keyboard, touch), and a call for
  // each change of it.
  std::uint32_t seatCapabilities() const { return seatCapabilities_; }
  void onSeatChanged(std::function<void()> changed) { seatChanged_ = std::move(changed); }

  // The scale `output` last told (1 for an output unknown here), and every output's.
  int scaleOf(const wl_output* output) const;
  std::vector<int> outputScales() const;
  // The first output's size in logical pixels (its mode less its scale), once told.
  std::optional<ui::PixelSize> firstOutputSize() const;
  // Called whenever an output's scale is told anew, or an output goes.
  void onOutputsChanged(std::function<void()> changed) { outputsChanged_ = std::move(changed); }

 private:
  struct Output {
    wl::OutputPtr output;
    std::uint32_t name = 0;
    int scale = 1;
    int pendingScale = 1;
    ui::PixelSize mode;  // device pixels; 0 until told
  };

  WaylandGlobals() = default;
  static void global(void* self, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void globalRemoved(void* self, wl_registry* registry, std::uint32_t name);
  static void seatCapabilities(void* self, wl_seat*, std::uint32_t capabilities);
  static void outputScale(void* output, wl_output*, std::int32_t factor);
  static void outputMode(void* self, wl_output* output, std::uint32_t flags, std::int32_t width,
                         std::int32_t height, std::int32_t refresh);
  static void outputDone(void* output, wl_output*);

  wl::DisplayPtr display_;
  wl::RegistryPtr registry_;
  wl::CompositorPtr compositor_;
  wl::ShmPtr shm_;
  wl::WmBasePtr wmBase_;
  wl::SeatPtr seat_;
  wl::DecorationManagerPtr decorations_;
  wl::ViewporterPtr viewporter_;
  wl::FractionalManagerPtr fractional_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::function<void()> outputsChanged_;
  std::uint32_t seatCapabilities_ = 0;
  std::function<void()> seatChanged_;
};

}  // namespace host
