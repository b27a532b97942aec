// What the Windows bridge's MSAA and UI Automation objects share (see windows_shared.h).

#include "host/accessibility/windows_shared.h"

namespace host::windows {

std::optional<std::vector<BridgeItem>> PageLink::items() const {
  const std::lock_guard lock(mutex_);
  if (!page_) return std::nullopt;
  std::vector<BridgeItem> items = page_->items();
  // Where the client area is now: the window may have moved since the boxes were written.
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  for (BridgeItem& item : items) {
    item.box.left += origin.x;
    item.box.top += origin.y;
  }
  return items;
}

std::optional<std::string> PageLink::description() const {
  const std::lock_guard lock(mutex_);
  if (!page_) return std::nullopt;
  return page_->description();
}

void PageLink::disconnect() {
  const std::lock_guard lock(mutex_);
  page_ = nullptr;
}

BSTR bstrOf(std::string_view text) {
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (result && length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result, length);
  return result;
}

}  // namespace host::windows
