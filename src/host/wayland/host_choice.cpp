#include "host/wayland/host_choice.h"

#include <cstdlib>

namespace host {
namespace {

std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

HostEnvironment processHostEnvironment() {
  return {variable("PULLEY_HOST"), variable("SDL_VIDEODRIVER"), variable("WAYLAND_DISPLAY"),
          variable("WAYLAND_SOCKET")};
}

WaylandWish waylandWish(const HostEnvironment& environment) {
  if (environment.pulleyHost == "x11") return WaylandWish::No;
  if (environment.pulleyHost == "wayland") return WaylandWish::Insist;
  if (environment.sdlVideoDriver && !environment.sdlVideoDriver->empty()) {
    return environment.sdlVideoDriver == "wayland" ? WaylandWish::Insist : WaylandWish::No;
  }
  const bool named = (environment.waylandDisplay && !environment.waylandDisplay->empty()) ||
                     (environment.waylandSocket && !environment.waylandSocket->empty());
  return named ? WaylandWish::Try : WaylandWish::No;
}

}  // namespace host
