#include "ui/taps.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

void Taps::addTarget(Rect area, std::function<void()> onTap) {
  targets_.push_back({area, std::move(onTap)});
}

void Taps::pointerDown(PointerId pointer, Point at, Button button) {
  pointerCancel(pointer);
  if (button != Button::Primary) return;
  const auto hit = std::find_if(targets_.rbegin(), targets_.rend(),
                                [&](const Target& target) { return target.area.contains(at); });
  if (hit == targets_.rend()) return;
  pressed_.push_back({pointer, at, hit->onTap});
}

void Taps::pointerMove(PointerId pointer, Point at) {
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const Press& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  if (std::hypot(at.x - press->down.x, at.y - press->down.y) > kTapSlop) pressed_.erase(press);
}

void Taps::pointerUp(PointerId pointer, Point at) {
  pointerMove(pointer, at);
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const Press& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  const std::function<void()> onTap = std::move(press->onTap);
  pressed_.erase(press);
  if (onTap) onTap();
}

void Taps::pointerCancel(PointerId pointer) {
  std::erase_if(pressed_, [&](const Press& p) { return p.pointer == pointer; });
}

bool Taps::activateFirst() const {
  if (targets_.empty() || !targets_.front().onTap) return false;
  targets_.front().onTap();
  return true;
}

}  // namespace ui
