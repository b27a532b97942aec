#pragma once

#include <optional>
#include <string_view>

namespace host {

// What in the environment decides between the Wayland host and SDL's on X11; each empty when
// the variable is unset.
struct HostEnvironment {
  std::optional<std::string_view> pulleyHost;      // PULLEY_HOST: "wayland" or "x11"
  std::optional<std::string_view> sdlVideoDriver;  // SDL_VIDEODRIVER
  std::optional<std::string_view> waylandDisplay;  // WAYLAND_DISPLAY
  std::optional<std::string_view> waylandSocket;   // WAYLAND_SOCKET (a connection handed over)
};

// The process's own environment.
HostEnvironment processHostEnvironment();

enum class WaylandWish {
  No,     // SDL's host: X11 (or whatever SDL_VIDEODRIVER names other than Wayland)
  Try,    // the Wayland host if a compositor answers with what it needs, else X11
  Insist  // the Wayland host, asked for by name: without a compositor the program fails
};

// PULLEY_HOST=x11 or =wayland decide; else SDL_VIDEODRIVER set to anything but "wayland"
// leaves the window to SDL, as SDL programs do; else a compositor named in the environment is
// tried, even with DISPLAY also set, as GTK 4 and Qt 6 do in a Wayland session.
WaylandWish waylandWish(const HostEnvironment& environment);

}  // namespace host
