#pragma once

#include <optional>

#include "ui/shell.h"

namespace host {

// The focus colours the system asks for, when its user has asked for high contrast (Windows:
// the highlight and highlighted-text colours of the high-contrast theme); none otherwise, and
// none where the platform has no such setting that SDL 2 can see (X11 desktops).
std::optional<ui::FocusColors> systemFocusColors();

}  // namespace host
