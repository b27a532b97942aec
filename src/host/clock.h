#pragma once

#include "ui/values/seconds.h"

namespace host {

// SDL's clock, in seconds: what frames are timed by.
ui::Seconds clockNow();

}  // namespace host
