/*
 * Reads the steady clock as fractional seconds, counted from an unspecified starting point.
 */
#include "host/clock.h"

#include <chrono>

namespace host {

ui::Seconds clockNow() {
  using Clock = std::chrono::steady_clock;
  return ui::Seconds{std::chrono::duration<double>(Clock::now().time_since_epoch()).count()};
}

}  // namespace host
