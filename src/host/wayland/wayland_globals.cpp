#include "host/wayland/wayland_globals.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

void ping(void*, xdg_wm_base* base, std::uint32_t serial) {
  xdg_wm_base_pong(base, serial);
}
constexpr xdg_wm_base_listener kWmBaseListener = {ping};

}  // namespace

std::unique_ptr<WaylandGlobals> WaylandGlobals::connect(std::string& why) {
  why.clear();
  std::unique_ptr<WaylandGlobals> globals(new WaylandGlobals());
  globals->display_.reset(wl_display_connect(nullptr));
  if (!globals->display_) return nullptr;
  static constexpr wl_registry_listener kListener = {global, globalRemoved};
  globals->registry_.reset(wl_display_get_registry(globals->display_.get()));
  wl_registry_add_listener(globals->registry_.get(), &kListener, globals.get());
  // The globals, then what the bound ones tell at once (the outputs' scales).
  if (wl_display_roundtrip(globals->display_.get()) < 0 ||
      wl_display_roundtrip(globals->display_.get()) < 0) {
    why = "the compositor closed the connection";
    return nullptr;
  }
  std::string missing;
  const auto need = [&](bool present, const char* name) {
    if (!present) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  need(globals->compositor_ != nullptr, "wl_compositor 4");
  need(globals->shm_ != nullptr, "wl_shm");
  need(globals->wmBase_ != nullptr, "xdg_wm_base");
  if (!missing.empty()) {
    why = "the compositor offers no " + missing;
    return nullptr;
  }
  return globals;
}

WaylandGlobals::~WaylandGlobals() {
  // Every object goes before the connection it lives on.
  outputs_.clear();
  fractional_.reset();
  viewporter_.reset();
  decorations_.reset();
  seat_.reset();
  wmBase_.reset();
  shm_.reset();
  compositor_.reset();
  registry_.reset();
}

void WaylandGlobals::global(void* self, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
  auto& g = *static_cast<WaylandGlobals*>(self);
  const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
  if (is(wl_compositor_interface) && version >= 4) {
    g.compositor_.reset(bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4));
  } else if (is(wl_shm_interface)) {
    g.shm_.reset(bind<wl_shm>(registry, name, wl_shm_interface, version, 1));
  } else if (is(xdg_wm_base_interface)) {
    // 4: the compositor may tell how large a window can be (configure_bounds).
    g.wmBase_.reset(bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 4));
    xdg_wm_base_add_listener(g.wmBase_.get(), &kWmBaseListener, nullptr);
  } else if (is(wl_seat_interface) && !g.seat_) {
    static constexpr wl_seat_listener kSeatListener = {.capabilities = seatCapabilities,
                                                       .name = [](void*, wl_seat*, const char*) {}};
    g.seat_.reset(bind<wl_seat>(registry, name, wl_seat_interface, version, 5));
    wl_seat_add_listener(g.seat_.get(), &kSeatListener, &g);
  } else if (is(zxdg_decoration_manager_v1_interface)) {
    g.decorations_.reset(bind<zxdg_decoration_manager_v1>(
        registry, name, zxdg_decoration_manager_v1_interface, version, 1));
  } else if (is(wp_viewporter_interface)) {
    g.viewporter_.reset(bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1));
  } else if (is(wp_fractional_scale_manager_v1_interface)) {
    g.fractional_.reset(bind<wp_fractional_scale_manager_v1>(
        registry, name, wp_fractional_scale_manager_v1_interface, version, 1));
  } else if (is(wl_output_interface) && version >= 2) {
    static constexpr wl_output_listener kOutputListener = {
        .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t, const char*, const char*, std::int32_t) {},
        .mode = outputMode,
        .done = outputDone,
        .scale = outputScale,
        .name = [](void*, wl_output*, const char*) {},
        .description = [](void*, wl_output*, const char*) {}};
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output.reset(bind<wl_output>(registry, name, wl_output_interface, version, 2));
    wl_output_add_listener(output->output.get(), &kOutputListener, &g);
    g.outputs_.push_back(std::move(output));
  }
}

void WaylandGlobals::globalRemoved(void* self, wl_registry*, std::uint32_t name) {
  auto& g = *static_cast<WaylandGlobals*>(self);
  const auto gone = std::remove_if(g.outputs_.begin(), g.outputs_.end(),
                                   [&](const auto& output) { return output->name == name; });
  if (gone == g.outputs_.end()) return;
  g.outputs_.erase(gone, g.outputs_.end());
  if (g.outputsChanged_) g.outputsChanged_();
}

void WaylandGlobals::outputScale(void* self, wl_output* output, std::int32_t factor) {
  auto& g = *static_cast<WaylandGlobals*>(self);
  for (auto& o : g.outputs_) {
    if (o->output.get() == output) o->pendingScale = std::max(1, factor);
  }
}

void WaylandGlobals::outputDone(void* self, wl_output* output) {
  auto& g = *static_cast<WaylandGlobals*>(self);
  bool changed = false;
  for (auto& o : g.outputs_) {
    if (o->output.get() != output || o->scale == o->pendingScale) continue;
    o->scale = o->pendingScale;
    changed = true;
  }
  if (changed && g.outputsChanged_) g.outputsChanged_();
}

void WaylandGlobals::seatCapabilities(void* self, wl_seat*, std::uint32_t capabilities) {
  auto& g = *static_cast<WaylandGlobals*>(self);
  g.seatCapabilities_ = capabilities;
  if (g.seatChanged_) g.seatChanged_();
}

void WaylandGlobals::outputMode(void* self, wl_output* output, std::uint32_t flags,
                                std::int32_t width, std::int32_t height, std::int32_t) {
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  for (auto& o : static_cast<WaylandGlobals*>(self)->outputs_) {
    if (o->output.get() == output) o->mode = {width, height};
  }
}

std::optional<ui::PixelSize> WaylandGlobals::firstOutputSize() const {
  if (outputs_.empty() || outputs_.front()->mode.width <= 0) return std::nullopt;
  const Output& o = *outputs_.front();
  return ui::PixelSize{o.mode.width / o.scale, o.mode.height / o.scale};
}

int WaylandGlobals::scaleOf(const wl_output* output) const {
  for (const auto& o : outputs_) {
    if (o->output.get() == output) return o->scale;
  }
  return 1;
}

std::vector<int> WaylandGlobals::outputScales() const {
  std::vector<int> scales;
  for (const auto& o : outputs_) scales.push_back(o->scale);
  return scales;
}

}  // namespace host
