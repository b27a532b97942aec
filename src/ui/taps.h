#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/node.h"
#include "ui/values/geometry.h"

namespace ui {

enum class Button { Primary, Secondary, Middle };

// A mouse is one pointer; each finger of a touch device is another.
struct PointerId {
  std::int64_t device = -1;
  std::int64_t finger = 0;
  friend bool operator==(const PointerId&, const PointerId&) = default;
};

// How far (in logical pixels) a pointer may end up from where it went down and still tap.
inline constexpr double kTapSlop = 18;

// Tap recognition over the tap targets of the last frame. Only the primary button taps; a tap
// needs the pointer to go down on a target and come up within kTapSlop of where it went down,
// and its handler runs at pointer-up. Each pointer is followed on its own, so two fingers can
// tap two targets at once.
class Taps {
 public:
  struct Target {
    Rect area;
    TapTarget target;
  };

  // The targets as a frame laid them out, bottom to top: the last one added wins where they
  // overlap. A press under way keeps the handler it went down on.
  void clearTargets() { targets_.clear(); }
  void addTarget(Rect area, const TapTarget& target) { targets_.push_back({area, target}); }
  const std::vector<Target>& targets() const { return targets_; }
  // The place among the targets of the top one at `at`.
  std::optional<std::size_t> targetAt(Point at) const;

  void pointerDown(PointerId pointer, Point at, Button button);
  void pointerMove(PointerId pointer, Point at);
  void pointerUp(PointerId pointer, Point at);
  void pointerCancel(PointerId pointer);

  // Runs the handler of target `index`, as a tap on it would; false when there is none.
  bool activate(std::size_t index) const;

 private:
  struct Press {
    PointerId pointer;
    Point down;
    std::function<void()> onTap;
  };

  std::vector<Target> targets_;
  std::vector<Press> pressed_;
};

}  // namespace ui
