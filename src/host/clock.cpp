#include "host/clock.h"

#include <SDL.h>

namespace host {

ui::Seconds clockNow() {
  static const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  return ui::Seconds{static_cast<double>(SDL_GetPerformanceCounter()) / frequency};
}

}  // namespace host
