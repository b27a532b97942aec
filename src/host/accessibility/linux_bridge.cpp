// The Linux screen-reader bridge: AT-SPI through ATK and its D-Bus bridge (libatk-bridge),
// loaded only while assistive technology is on.
// Implements: a watch of the session bus's accessibility status (linux_status_watch.*) that,
// once a screen reader is on, loads our ATK plug-in (linux_atk_plugin.cpp, a shared library
// beside the program or in ../lib/pulley/) and starts it on its own GLib thread; the loop's
// changes passed on to it; NO_AT_BRIDGE=1 opens nothing.
// Does not: load GLib, ATK or the bridge while assistive technology is off; unload them when it
// is turned off again; speak AT-SPI on Wayland with screen coordinates (there are none).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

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
#include "host/accessibility/linux_status_watch.h"

namespace host {
namespace {

// Where the plug-in may be: beside the program (the build tree, an unpacked folder) or in the
// installed layout's lib/pulley/ beside bin/.
std::vector<std::string> pluginPlaces() {
  std::vector<std::string> places;
  if (char* base = SDL_GetBasePath()) {
    const std::string folder = base;
    SDL_free(base);
    places.push_back(folder + atk::kPluginFile);
    places.push_back(folder + "../lib/pulley/" + atk::kPluginFile);
  }
  return places;
}

atk::PluginWindow windowOf(SDL_Window& window) {
  atk::PluginWindow found;
  found.title = SDL_GetWindowTitle(&window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(&window, &info) && info.subsystem == SDL_SYSWM_X11) {
    found.x11Window = info.info.x11.window;
  }
  return found;
}

class LinuxBridge final : public AccessibilityBridge, private atk::PluginHost {
 public:
  LinuxBridge(const SharedPage& page, atk::PluginWindow window, std::ostream& reports)
      : page_(page), window_(std::move(window)), reports_(reports), places_(pluginPlaces()) {
    watch_.emplace([this] { start(); }, reports);
  }

  ~LinuxBridge() override {
    // The watch may be starting the plug-in, and the plug-in's thread may call in here: both
    // end before this does.
    watch_.reset();
    const std::lock_guard lock(mutex_);
    plugin_.reset();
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
      // RTLD_LOCAL: GLib's and ATK's symbols stay the plug-in's. The library is never closed:
      // GLib's type system cannot be unloaded.
      library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (library) break;
      const char* why = dlerror();
      tried += (tried.empty() ? "" : "; ") + std::string(why ? why : place);
    }
    if (!library) {
      report("cannot load the screen-reader plug-in: " + (tried.empty() ? "no place" : tried));
      return;
    }
    const auto startPlugin =
        reinterpret_cast<atk::StartPlugin>(dlsym(library, atk::kStartPluginSymbol));
    if (!startPlugin) {
      report("the screen-reader plug-in has no entry point");
      return;
    }
    std::unique_ptr<atk::Plugin> plugin(startPlugin(*this, window_));
    const std::lock_guard lock(mutex_);
    plugin_ = std::move(plugin);
  }

  std::vector<BridgeItem> items() const override { return page_.items(); }
  std::string description() const override { return page_.description(); }
  void request(BridgeRequest request, std::size_t item) override {
    sendBridgeRequest(request, item);
  }
  void report(std::string_view line) override {
    std::ostringstream whole;
    whole << "pulley: accessibility: " << line << '\n';
    reports_ << whole.str();
  }

  const SharedPage& page_;
  const atk::PluginWindow window_;
  std::ostream& reports_;
  const std::vector<std::string> places_;
  std::mutex mutex_;
  std::unique_ptr<atk::Plugin> plugin_;
  std::optional<atk::StatusWatch> watch_;
};

}  // namespace

std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window& window,
                                                             const SharedPage& page,
                                                             std::ostream& reports) {
  // The switch GTK and Qt honour too: no accessibility bridge at all.
  if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) {
    return nullptr;
  }
  return std::make_unique<LinuxBridge>(page, windowOf(window), reports);
}

}  // namespace host
