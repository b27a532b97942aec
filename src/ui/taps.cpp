/*
 * Turns pointer events into calls of tap handlers. Going down stores a press with its own copy of
 * the handler, straying drops it, and coming up runs it. Each pointer has at most one press, as
 * pointerDown first cancels any old one.
 */
#include "ui/taps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

std::optional<std::size_t> Taps::targetAt(Point at) const {
  for (std::size_t i = targets_.size(); i-- > 0;) {
    if (targets_[i].area.contains(at)) return i;
  }
  return std::nullopt;
}

void Taps::pointerDown(PointerId pointer, Point at, Button button) {
  pointerCancel(pointer);
  if (button != Button::Primary) return;
  if (const auto hit = targetAt(at)) pressed_.push_back({pointer, at, targets_[*hit].target.onTap});
}

void Taps::pointerMove(PointerId pointer, Point at) {
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const Press& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  // Dropped for good: moving 19 pixels away and back again does not tap.
  if (std::hypot(at.x - press->down.x, at.y - press->down.y) > kTapSlop) pressed_.erase(press);
}

void Taps::pointerUp(PointerId pointer, Point at) {
  pointerMove(pointer, at);
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const Press& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  // Taken out before the call, so a handler that calls back into Taps finds this press gone.
  const std::function<void()> onTap = std::move(press->onTap);
  pressed_.erase(press);
  if (onTap) onTap();
}

void Taps::pointerCancel(PointerId pointer) {
  std::erase_if(pressed_, [&](const Press& p) { return p.pointer == pointer; });
}

bool Taps::activate(std::size_t index) const {
  if (index >= targets_.size() || !targets_[index].target.onTap) return false;
  targets_[index].target.onTap();
  return true;
}

}  // namespace ui
