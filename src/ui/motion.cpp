#include "ui/motion.h"

#include <algorithm>

namespace ui {

Point Motion::at(Seconds now) const {
  if (!runningAt(now)) return to_;
  const double fraction = std::clamp((now - start_) / transition_.duration, 0.0, 1.0);
  return lerp(from_, to_, transition_.easing(fraction));
}

void Motion::retarget(Point target, Seconds now, Transition transition) {
  if (target == to_) return;
  from_ = at(now);
  to_ = target;
  start_ = now;
  transition_ = transition;
}

}  // namespace ui
