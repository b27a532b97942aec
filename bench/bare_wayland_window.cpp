// The floor on Wayland: the least a client does to show what pulley shows first, the way
// pulley's own Wayland host shows it. A 1280 x 720 window of one wl_shm buffer at the outputs'
// largest scale, filled with the page colour, and then asleep in the connection; no SDL, no
// GL. With --libdecor, libdecor draws its frame (Debian's only plug-in is its cairo one): what
// that library costs, measured apart.
//
// Usage: bench_bare_wayland_window [--libdecor] RRGGBB   (the page colour)

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if PULLEY_WITH_LIBDECOR
#include <libdecor.h>
#endif

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Client {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  std::vector<int> scales;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t page = 0;
  bool configured = false;
  bool closed = false;
};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto& c = *static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    c.compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    c.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    c.wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto* output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    static wl_output_listener listener{};
    listener.geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t, std::int32_t, const char*, const char*, std::int32_t) {};
    listener.mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {
    };
    listener.done = [](void*, wl_output*) {};
    listener.scale = [](void* d, wl_output*, std::int32_t factor) {
      static_cast<Client*>(d)->scales.push_back(factor);
    };
    wl_output_add_listener(output, &listener, &c);
  }
}

// One buffer at `scale`, filled with the page colour, attached and committed.
bool draw(Client& c, int scale) {
  const int width = kWidth * scale;
  const int height = kHeight * scale;
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  const int fd = memfd_create("bare-window", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) return false;
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return false;
  std::fill_n(static_cast<std::uint32_t*>(pixels), bytes / 4, c.page);
  wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, static_cast<std::int32_t>(bytes));
  c.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_set_buffer_scale(c.surface, scale);
  wl_surface_attach(c.surface, c.buffer, 0, 0);
  wl_surface_damage_buffer(c.surface, 0, 0, width, height);
  wl_surface_commit(c.surface);
  return true;
}

int scaleOf(const Client& c) {
  return c.scales.empty() ? 1 : *std::max_element(c.scales.begin(), c.scales.end());
}

int runPlain(Client& c) {
  static xdg_wm_base_listener pong{};
  pong.ping = [](void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
  };
  xdg_wm_base_add_listener(c.wmBase, &pong, nullptr);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, c.surface);
  static xdg_surface_listener surfaceListener{};
  surfaceListener.configure = [](void* d, xdg_surface* s, std::uint32_t serial) {
    xdg_surface_ack_configure(s, serial);
    static_cast<Client*>(d)->configured = true;
  };
  xdg_surface_add_listener(xdgSurface, &surfaceListener, &c);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  static xdg_toplevel_listener toplevelListener{};
  toplevelListener.configure = [](void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {};
  toplevelListener.close = [](void* d, xdg_toplevel*) { static_cast<Client*>(d)->closed = true; };
  xdg_toplevel_add_listener(toplevel, &toplevelListener, &c);
  xdg_toplevel_set_title(toplevel, "bare Wayland window");
  wl_surface_commit(c.surface);
  while (!c.configured) {
    if (wl_display_dispatch(c.display) < 0) return 1;
  }
  if (!draw(c, scaleOf(c))) return 1;
  while (!c.closed && wl_display_dispatch(c.display) >= 0) {
  }
  return 0;
}

#if PULLEY_WITH_LIBDECOR
int runWithLibdecor(Client& c) {
  static libdecor_interface interface {};
  interface.error = [](libdecor*, libdecor_error, const char* message) {
    std::fprintf(stderr, "bare Wayland window: libdecor: %s\n", message);
  };
  libdecor* context = libdecor_new(c.display, &interface);
  static libdecor_frame_interface frameInterface{};
  frameInterface.configure = [](libdecor_frame* frame, libdecor_configuration* configuration,
                                void* d) {
    auto& client = *static_cast<Client*>(d);
    libdecor_state* state = libdecor_state_new(kWidth, kHeight);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    if (!client.configured) draw(client, scaleOf(client));
    client.configured = true;
  };
  frameInterface.close = [](libdecor_frame*, void* d) { static_cast<Client*>(d)->closed = true; };
  frameInterface.commit = [](libdecor_frame*, void* d) {
    wl_surface_commit(static_cast<Client*>(d)->surface);
  };
  libdecor_frame* frame = libdecor_decorate(context, c.surface, &frameInterface, &c);
  libdecor_frame_set_title(frame, "bare Wayland window");
  libdecor_frame_map(frame);
  while (!c.closed && libdecor_dispatch(context, -1) >= 0) {
  }
  return 0;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const bool libdecor = argc == 3 && std::strcmp(argv[1], "--libdecor") == 0;
  const char* colour = argv[argc - 1];
  if (argc < 2 || argc > 3 || (argc == 3 && !libdecor) || std::strlen(colour) != 6) {
    std::fprintf(stderr, "usage: bench_bare_wayland_window [--libdecor] RRGGBB\n");
    return 2;
  }
  Client c;
  c.page = 0xFF000000u | static_cast<std::uint32_t>(std::strtoul(colour, nullptr, 16));
  c.display = wl_display_connect(nullptr);
  if (!c.display) {
    std::fprintf(stderr, "bare Wayland window: no compositor answers\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(c.display);
  static wl_registry_listener listener{};
  listener.global = global;
  listener.global_remove = [](void*, wl_registry*, std::uint32_t) {};
  wl_registry_add_listener(registry, &listener, &c);
  wl_display_roundtrip(c.display);
  wl_display_roundtrip(c.display);
  if (!c.compositor || !c.shm || !c.wmBase) {
    std::fprintf(stderr, "bare Wayland window: the compositor lacks what it needs\n");
    return 1;
  }
  c.surface = wl_compositor_create_surface(c.compositor);
#if PULLEY_WITH_LIBDECOR
  if (libdecor) return runWithLibdecor(c);
#else
  if (libdecor) {
    std::fprintf(stderr, "bare Wayland window: built without libdecor\n");
    return 2;
  }
#endif
  return runPlain(c);
}
