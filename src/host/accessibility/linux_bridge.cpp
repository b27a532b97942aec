// The Linux screen-reader bridge: AT-SPI through ATK and its D-Bus bridge (libatk-bridge),
// loaded only while assistive technology is on.
// Implements: a watch of the session bus's accessibility status (linux_status_watch.*) that,
// once a screen reader is on, loads our ATK plug-in (linux_atk_plugin.cpp, a shared library
// beside the program or in ../lib/pulley/) after checking its file (linux_plugin_file.*) and
// starts it on its own GLib thread; the loop's changes passed on to it, and a returning
// accessibility bus launcher; NO_AT_BRIDGE=1 opens nothing. The program's exit waits for the
// bridge's threads only as long as no bus holds them.
// Does not: load GLib, ATK or the bridge while assistive technology is off; unload them when it
// is turned off again; give screen coordinates on Wayland (there are none: the places are the
// window's own).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/accessibility/bridge.h"
#include "host/accessibility/linux_atk_plugin.h"
#include "host/accessibility/linux_plugin_file.h"
#include "host/accessibility/linux_status_watch.h"

namespace host {
namespace {

// Where the plug-in may be: beside the program (the build tree, an unpacked folder) or in the
// installed layout's lib/pulley/ beside bin/.
std::vector<std::string> pluginPlaces(const std::string& programFolder) {
  if (programFolder.empty()) return {};
  return {programFolder + atk::kPluginFile, programFolder + "../lib/pulley/" + atk::kPluginFile};
}

LinuxBridgeWindow windowOf(SDL_Window& window) {
  LinuxBridgeWindow found;
  found.title = SDL_GetWindowTitle(&window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(&window, &info) && info.subsystem == SDL_SYSWM_X11) {
    found.x11Window = info.info.x11.window;
  }
  if (char* base = SDL_GetBasePath()) {
    found.programFolder = base;
    SDL_free(base);
  }
  return found;
}

void reportLine(std::ostream& reports, std::string_view line) {
  std::ostringstream whole;
  whole << "pulley: accessibility: " << line << '\n';
  reports << whole.str();
}

// What the plug-in reaches of the program. Closed when the program lets go of the plug-in:
// a plug-in whose thread could not be stopped must find nothing of the program's any more.
class PluginLink final : public atk::PluginHost {
 public:
  PluginLink(const SharedPage& page, BridgeRequestSink requests, std::ostream& reports)
      : page_(page), requests_(std::move(requests)), reports_(reports) {}

  void close() {
    const std::lock_guard lock(mutex_);
    open_ = false;
  }

  std::vector<BridgeItem> items() const override {
    const std::lock_guard lock(mutex_);
    return open_ ? page_.items() : std::vector<BridgeItem>{};
  }
  std::string description() const override {
    const std::lock_guard lock(mutex_);
    return open_ ? page_.description() : std::string();
  }
  std::string locale() const override {
    const std::lock_guard lock(mutex_);
    return open_ ? page_.locale() : std::string();
  }
  void request(BridgeRequest request, std::size_t item) override {
    const std::lock_guard lock(mutex_);
    if (open_ && requests_) requests_(request, item);
  }
  void report(std::string_view line) override {
    const std::lock_guard lock(mutex_);
    if (open_) reportLine(reports_, line);
  }

 private:
  mutable std::mutex mutex_;
  bool open_ = true;
  const SharedPage& page_;
  const BridgeRequestSink requests_;
  std::ostream& reports_;
};

// A plug-in whose thread could not be stopped, and what it reaches: kept here, never destroyed,
// so that the thread, should it wake while the process ends, finds them whole.
atk::Plugin* heldPlugin = nullptr;
PluginLink* heldLink = nullptr;

class LinuxBridge final : public AccessibilityBridge {
 public:
  LinuxBridge(const SharedPage& page, const LinuxBridgeWindow& window, BridgeRequestSink requests,
              std::ostream& reports)
      : link_(std::make_unique<PluginLink>(page, std::move(requests), reports)),
        window_{window.x11Window, window.title},
        reports_(reports),
        places_(pluginPlaces(window.programFolder)) {
    watch_.emplace(atk::StatusWatch::Calls{[this] { start(); }, [this] { busReturned(); }},
                   reports);
  }

  ~LinuxBridge() override {
    // The watch may be starting the plug-in: it ends first, at once whatever the bus does.
    watch_.reset();
    const std::lock_guard lock(mutex_);
    if (plugin_ && !plugin_->stop()) {
      // Its thread is held by a bus that does not answer; the process is ending, so the
      // plug-in and what it reaches are left to the exit, and it reaches nothing now.
      link_->close();
      heldPlugin = plugin_.release();
      heldLink = link_.release();
    }
  }

  void itemsChanged(bool focusMoved) override {
    const std::lock_guard lock(mutex_);
    if (plugin_) plugin_->itemsChanged(focusMoved);
  }

  void announce(std::string_view sentence) override {
    const std::lock_guard lock(mutex_);
    if (plugin_) plugin_->announce(sentence);
  }

 private:
  // On the watch's thread, once assistive technology is on.
  void start() {
    std::string tried;
    void* library = nullptr;
    for (const std::string& place : places_) {
      if (access(place.c_str(), F_OK) != 0) continue;
      const char* why = nullptr;
      std::optional<std::string> notLoadable = atk::whyNotLoadable(place, atk::kStartPluginSymbol);
      if (!notLoadable) {
        // RTLD_LOCAL: GLib's and ATK's symbols stay the plug-in's. The library is never
        // closed: GLib's type system cannot be unloaded.
        library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library) break;
        why = dlerror();
      }
      tried += (tried.empty() ? "" : "; ") + place + ": " +
               (notLoadable ? *notLoadable
                : why       ? why
                            : "not loadable");
    }
    if (!library) {
      reportLine(reports_, "cannot load the screen-reader plug-in: " +
                               (tried.empty() ? "it is in none of its places" : tried));
      return;
    }
    const auto startPlugin =
        reinterpret_cast<atk::StartPlugin>(dlsym(library, atk::kStartPluginSymbol));
    if (!startPlugin) {
      reportLine(reports_, "the screen-reader plug-in is not this build's (no " +
                               std::string(atk::kStartPluginSymbol) + ")");
      return;
    }
    std::unique_ptr<atk::Plugin> plugin(startPlugin(*link_, window_));
    const std::lock_guard lock(mutex_);
    plugin_ = std::move(plugin);
  }

  // On the watch's thread.
  void busReturned() {
    const std::lock_guard lock(mutex_);
    if (plugin_) plugin_->busReturned();
  }

  std::unique_ptr<PluginLink> link_;
  const atk::PluginWindow window_;
  std::ostream& reports_;
  const std::vector<std::string> places_;
  std::mutex mutex_;
  std::unique_ptr<atk::Plugin> plugin_;
  std::optional<atk::StatusWatch> watch_;
};

}  // namespace

std::unique_ptr<AccessibilityBridge> openLinuxAccessibilityBridge(LinuxBridgeWindow window,
                                                                  const SharedPage& page,
                                                                  BridgeRequestSink requests,
                                                                  std::ostream& reports) {
  // The switch GTK and Qt honour too: no accessibility bridge at all.
  if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) {
    return nullptr;
  }
  return std::make_unique<LinuxBridge>(page, window, std::move(requests), reports);
}

std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window& window,
                                                             const SharedPage& page,
                                                             std::ostream& reports) {
  return openLinuxAccessibilityBridge(windowOf(window), page, sendBridgeRequest, reports);
}

}  // namespace host
