#pragma once

#include "ui/shell.h"

namespace host {

// The program's name as people see it. It is the window's own title, which screen readers and
// task switchers name the window by; the shell's title is for hosts that show one beside it.
inline constexpr const char* kDisplayName = PULLEY_DISPLAY_NAME;

// The binding between the UI layer and the platform (on the desktop SDL: the display, its
// events, the frame clock, the picture decoder; in the browser the page). It comes up first,
// before the application's root is built; then it runs the root's shell in its window until
// the window is closed.
class Binding {
 public:
  Binding();
  ~Binding();
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

  // Opens the window for `shell` and runs it until the window is closed. Returns the process
  // exit status: 0 after a normal close, 1 (after a one-line message on stderr) when the
  // display cannot be used. In the browser, whose page runs on by itself, it returns 0 once
  // the page is set up.
  int run(ui::Shell shell);

 private:
  bool ok_ = false;
};

}  // namespace host
