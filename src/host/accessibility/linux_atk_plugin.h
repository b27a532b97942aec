#pragma once

// What the Linux bridge (in the program) and its ATK plug-in (a shared library it loads only
// when assistive technology is on) share. Only abstract classes and one C symbol cross the
// boundary: the program exports no symbols, so the plug-in reaches it through virtual calls.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/accessibility/bridge.h"

namespace host::atk {

// What the program lends the plug-in; called from the plug-in's own GLib thread. Once the
// program has let go of the plug-in, its calls do nothing and read an empty page.
class PluginHost {
 public:
  virtual std::vector<BridgeItem> items() const = 0;
  virtual std::string description() const = 0;
  // The page's locale, as POSIX names one ("en_US").
  virtual std::string locale() const = 0;
  virtual void request(BridgeRequest request, std::size_t item) = 0;
  // One line, without the program's prefix or a newline.
  virtual void report(std::string_view line) = 0;

 protected:
  ~PluginHost() = default;
};

// The plug-in's side, called from the program's loop thread (busReturned from the status
// watch's).
class Plugin {
 public:
  // Only after stop() returned true.
  virtual ~Plugin() = default;
  virtual void itemsChanged(bool focusMoved) = 0;
  virtual void announce(std::string_view sentence) = 0;
  // The accessibility bus's launcher came back: register on its bus anew.
  virtual void busReturned() = 0;
  // Ends the plug-in's thread, waiting a moment for it; false when the thread is held in a call
  // to a bus that does not answer. Then the plug-in (and its PluginHost) must be left as they
  // are, never destroyed: the process is ending, and the thread may still wake.
  virtual bool stop() = 0;
};

// Where the window is and what it is called, for the plug-in's accessible frame.
struct PluginWindow {
  unsigned long x11Window = 0;  // 0 where the window is not an X11 one
  std::string title;
};

// The plug-in's entry point, looked up by name after dlopen; the name changes with this
// interface, so that a plug-in of another build is refused rather than called wrongly. Starts
// the plug-in's thread and returns at once; null when it cannot start at all.
using StartPlugin = Plugin* (*)(PluginHost& host, const PluginWindow& window);
inline constexpr const char* kStartPluginSymbol = "pulley_atk_start_2";
inline constexpr const char* kPluginFile = "pulley-atk.so";

}  // namespace host::atk
