#pragma once

#include "ui/easing.h"
#include "ui/geometry.h"

namespace ui {

// Where a moving child is drawn over time. It rests at its target until retargeted; then it
// travels from wherever it was drawn at that moment, over the full duration, with the easing
// started afresh.
class Motion {
 public:
  explicit Motion(Point target) : from_(target), to_(target) {}

  Point target() const { return to_; }

  // The drawn position at `now`. Times before the start count as the start, and the end is
  // returned exactly (not start + distance * 1.0), so a child at rest sits on its target.
  Point at(Seconds now) const;

  bool runningAt(Seconds now) const { return transition_.duration > Seconds{0} && now < end(); }
  // When the present motion arrives (or arrived).
  Seconds end() const { return start_ + transition_.duration; }

  // Starts a new motion at `now`, unless `target` is where it already heads.
  void retarget(Point target, Seconds now, Transition transition);

 private:
  Point from_;
  Point to_;
  Seconds start_{0};
  Transition transition_{};
};

}  // namespace ui
