#pragma once

#include "ui/values/seconds.h"

namespace host {

// The monotonic clock, in seconds: what frames are timed by.
ui::Seconds clockNow();

}  // namespace host
