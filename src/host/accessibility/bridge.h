#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/accessibility.h"
#include "ui/shell.h"
#include "ui/values/pixels.h"

// SDL's types pass through here by reference only.
struct SDL_Window;
union SDL_Event;

// What the desktop loop and a platform's screen-reader bridge share. SDL 2 has no accessibility
// support, so each platform's bridge speaks to assistive technology itself, on the threads the
// platform calls it on; the page and its tree stay on the loop's thread.

namespace host {

// One of the page's items as a bridge sees it, copied out of the tree: its box in the window's
// own pixels (the client area's, from its top-left corner).
struct BridgeItem {
  std::string name;
  bool pressed = false;
  bool focused = false;
  ui::PixelRect box;
  friend bool operator==(const BridgeItem&, const BridgeItem&) = default;
};

// The page as a bridge's threads see it: the loop writes it when its items change, a bridge
// reads copies at any time from any thread.
class SharedPage {
 public:
  // `locale` as POSIX names one ("en_US").
  void set(std::vector<BridgeItem> items, std::string description, std::string locale);
  std::vector<BridgeItem> items() const;
  std::string description() const;
  std::string locale() const;

 private:
  mutable std::mutex mutex_;
  std::vector<BridgeItem> items_;
  std::string description_;
  std::string locale_;
};

class AccessibilityBridge;

// What a desktop loop hands a screen-reader bridge after each frame: the page's items copied
// into the SharedPage when they changed (focus moves told apart), and the page's new status.
class BridgeNews {
 public:
  // `bridge` null: nothing is told, and nothing copied.
  BridgeNews(SharedPage& page, AccessibilityBridge* bridge) : page_(page), bridge_(bridge) {}

  // `news`, `items`, `description` and `locale` as the session has them; `toWindow` turns an
  // item's box (logical pixels) into the window's own pixels, as the bridge gives them.
  void tell(const ui::AccessibilityNews& news, const std::vector<ui::AccessibleItem>& items,
            std::string_view description, const ui::Locale& locale,
            const std::function<ui::PixelRect(ui::Rect)>& toWindow);

 private:
  SharedPage& page_;
  AccessibilityBridge* bridge_;
  std::optional<std::size_t> toldFocus_;
};

// What assistive technology asks of an item: to press it (a tap) or to give it keyboard focus.
enum class BridgeRequest { Press, Focus };

// Call once on the loop's thread, after SDL's video is up and before any bridge opens.
void registerBridgeRequests();
// Hands a request to the loop as an SDL event; safe from any thread.
void sendBridgeRequest(BridgeRequest request, std::size_t item);
// The request `event` carries, if it is one.
std::optional<std::pair<BridgeRequest, std::size_t>> bridgeRequestOf(const SDL_Event& event);

// A platform's screen-reader bridge. A failure of any part of it costs one report line, never
// the scene.
class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // The page's items changed (read them from the SharedPage); `focusMoved` when the keyboard
  // focus went to another item or left them.
  virtual void itemsChanged(bool focusMoved) = 0;
  // A sentence for screen readers to speak, as after a tap.
  virtual void announce(std::string_view sentence) = 0;
};

// The bridge of this platform for `window`, reading `page`; none where there is none, or none
// is wanted now (see each platform's file). Reports what failed on `reports`, in one line.
// Its requests reach the loop as SDL events (sendBridgeRequest).
std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window& window,
                                                             const SharedPage& page,
                                                             std::ostream& reports);

#if defined(__linux__)
// A window on Linux as the AT-SPI bridge sees it, whichever host shows it.
struct LinuxBridgeWindow {
  std::string title;
  // 0 where the window has no place on the screen to tell (Wayland): the items' places are
  // then given relative to the window.
  unsigned long x11Window = 0;
  // The program's own folder, ending in '/': the plug-in is looked for beside the program.
  std::string programFolder;
};
// Takes the bridge's requests to the loop; called on the bridge's threads.
using BridgeRequestSink = std::function<void(BridgeRequest request, std::size_t item)>;

// The AT-SPI bridge for a window of any host, as openAccessibilityBridge opens it for SDL's.
std::unique_ptr<AccessibilityBridge> openLinuxAccessibilityBridge(LinuxBridgeWindow window,
                                                                  const SharedPage& page,
                                                                  BridgeRequestSink requests,
                                                                  std::ostream& reports);
#endif

}  // namespace host
