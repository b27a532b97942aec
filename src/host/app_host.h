#pragma once

#include "ui/shell.h"

namespace host {

// Opens the window for `shell` and runs it until the window is closed. Returns the process
// exit status: 0 after a normal close, 1 (after a one-line message on stderr) when the display
// cannot be used.
int runApplication(ui::Shell shell);

}  // namespace host
