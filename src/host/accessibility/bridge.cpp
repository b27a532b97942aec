#include "host/accessibility/bridge.h"

#include <SDL.h>

#include <string>

namespace host {
namespace {

// SDL hands out event types at run time; 0 until registered (SDL's "none" would be -1).
Uint32 requestEvent = 0;

}  // namespace

void SharedPage::set(std::vector<BridgeItem> items, std::string description, std::string locale) {
  const std::lock_guard lock(mutex_);
  items_ = std::move(items);
  description_ = std::move(description);
  locale_ = std::move(locale);
}

std::vector<BridgeItem> SharedPage::items() const {
  const std::lock_guard lock(mutex_);
  return items_;
}

std::string SharedPage::description() const {
  const std::lock_guard lock(mutex_);
  return description_;
}

std::string SharedPage::locale() const {
  const std::lock_guard lock(mutex_);
  return locale_;
}

void BridgeNews::tell(const ui::AccessibilityNews& news,
                      const std::vector<ui::AccessibleItem>& items, std::string_view description,
                      const ui::Locale& locale,
                      const std::function<ui::PixelRect(ui::Rect)>& toWindow) {
  if (!bridge_) return;
  if (news.itemsChanged) {
    std::vector<BridgeItem> told;
    std::optional<std::size_t> focused;
    for (const ui::AccessibleItem& item : items) {
      if (item.focused) focused = told.size();
      told.push_back({std::string(item.name), item.pressed, item.focused, toWindow(item.box)});
    }
    page_.set(std::move(told), std::string(description),
              locale.language + (locale.country.empty() ? "" : "_" + locale.country));
    const bool focusMoved = focused != toldFocus_;
    toldFocus_ = focused;
    bridge_->itemsChanged(focusMoved);
  }
  if (news.announcement) bridge_->announce(*news.announcement);
}

void registerBridgeRequests() {
  if (requestEvent != 0) return;
  const Uint32 type = SDL_RegisterEvents(1);
  if (type != static_cast<Uint32>(-1)) requestEvent = type;
}

void sendBridgeRequest(BridgeRequest request, std::size_t item) {
  if (requestEvent == 0) return;
  SDL_Event event{};
  event.type = requestEvent;
  event.user.code = static_cast<Sint32>(request);
  // The item's place travels in the pointer's bits: nothing is allocated across threads.
  event.user.data1 = reinterpret_cast<void*>(item);
  SDL_PushEvent(&event);
}

std::optional<std::pair<BridgeRequest, std::size_t>> bridgeRequestOf(const SDL_Event& event) {
  if (requestEvent == 0 || event.type != requestEvent) return std::nullopt;
  return std::pair{static_cast<BridgeRequest>(event.user.code),
                   reinterpret_cast<std::size_t>(event.user.data1)};
}

}  // namespace host
