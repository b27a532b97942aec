#pragma once

#include "ui/values/easing.h"
#include "ui/values/geometry.h"
#include "ui/values/seconds.h"

namespace ui {

// Where a moving child is drawn over time. It rests at its target until retargeted; then it
// travels from wherever it was drawn at that moment, over the full duration, with the easing
// started afresh.
class Motion {
 public:
  explicit Motion(Point target) : from_(target), to_(target) {}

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

// The first moment after `now` at which a box of `size`, placed at `origin` plus `motion`'s
// position and shown at `pixelRatio` device pixels per logical pixel, covers other device
// pixels than at `now`, to within half a millisecond; the motion's end when it does not before
// then (a last frame is due when a motion comes to rest, even if no pixel changed). Takes the
// motion to move steadily towards its target, as every easing here does.
Seconds nextPixelChange(const Motion& motion, Point origin, Size size, double pixelRatio,
                        Seconds now);

}  // namespace ui
