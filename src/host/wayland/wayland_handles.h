#pragma once

#include <wayland-client.h>

#include <memory>

namespace host::wl {

// Owning handles for the compositor's objects: each destroys (or releases) its object with the
// call its protocol names for that, once, when it goes. Destroyer<T> is defined for each type
// with PULLEY_WAYLAND_HANDLE, here and beside each protocol's types.
template <typename T>
struct Destroyer;
template <typename T>
using Handle = std::unique_ptr<T, Destroyer<T>>;

#define PULLEY_WAYLAND_HANDLE(Type, destroy) \
  template <>                                \
  struct Destroyer<Type> {                   \
    void operator()(Type* object) const {    \
      if (object) destroy(object);           \
    }                                        \
  }

PULLEY_WAYLAND_HANDLE(wl_display, wl_display_disconnect);
PULLEY_WAYLAND_HANDLE(wl_registry, wl_registry_destroy);
PULLEY_WAYLAND_HANDLE(wl_compositor, wl_compositor_destroy);
PULLEY_WAYLAND_HANDLE(wl_shm, wl_shm_destroy);
PULLEY_WAYLAND_HANDLE(wl_shm_pool, wl_shm_pool_destroy);
PULLEY_WAYLAND_HANDLE(wl_buffer, wl_buffer_destroy);
PULLEY_WAYLAND_HANDLE(wl_surface, wl_surface_destroy);
PULLEY_WAYLAND_HANDLE(wl_callback, wl_callback_destroy);
PULLEY_WAYLAND_HANDLE(wl_seat, wl_seat_destroy);
PULLEY_WAYLAND_HANDLE(wl_pointer, wl_pointer_destroy);
PULLEY_WAYLAND_HANDLE(wl_keyboard, wl_keyboard_destroy);
PULLEY_WAYLAND_HANDLE(wl_touch, wl_touch_destroy);
PULLEY_WAYLAND_HANDLE(wl_output, wl_output_destroy);

using DisplayPtr = Handle<wl_display>;
using RegistryPtr = Handle<wl_registry>;
using CompositorPtr = Handle<wl_compositor>;
using ShmPtr = Handle<wl_shm>;
using ShmPoolPtr = Handle<wl_shm_pool>;
using BufferPtr = Handle<wl_buffer>;
using SurfacePtr = Handle<wl_surface>;
using CallbackPtr = Handle<wl_callback>;
using SeatPtr = Handle<wl_seat>;
using PointerPtr = Handle<wl_pointer>;
using KeyboardPtr = Handle<wl_keyboard>;
using TouchPtr = Handle<wl_touch>;
using OutputPtr = Handle<wl_output>;

}  // namespace host::wl
