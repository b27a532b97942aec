#pragma once

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window& window,
                                                             const SharedPage& page,
                                                             std::ostream& reports);

}  // namespace host
