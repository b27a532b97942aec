/*
 * Moves a point along an eased line and finds when that movement next shows on screen.
 */
#include "ui/motion.h"

#include <algorithm>

#include "ui/values/pixels.h"

namespace ui {

Point Motion::at(Seconds now) const {
  if (!runningAt(now)) return to_;
  const double fraction = std::clamp((now - start_) / transition_.duration, 0.0, 1.0);
  return lerp(from_, to_, transition_.easing(fraction));
}

void Motion::retarget(Point target, Seconds now, Transition transition) {
  if (target == to_) return;
  // Starts from where the point is now, read before the other fields change, so turning midway
  // causes no jump.
  from_ = at(now);
  to_ = target;
  start_ = now;
  transition_ = transition;
}

Seconds nextPixelChange(const Motion& motion, Point origin, Size size, double pixelRatio,
                        Seconds now) {
  const auto pixelsAt = [&](Seconds t) {
    const Point at = motion.at(t);
    return toPixels({origin.x + at.x, origin.y + at.y, size.width, size.height}, pixelRatio);
  };
  const PixelRect shown = pixelsAt(now);
  Seconds low = now;
  Seconds high = motion.end();
  if (pixelsAt(high) == shown) return high;
  // Halves the interval while keeping a changed picture at high, so the time returned shows a
  // difference, to within half a millisecond.
  while (high - low > Seconds{0.0005}) {
    const Seconds middle = (low + high) / 2;
    (pixelsAt(middle) != shown ? high : low) = middle;
  }
  return high;
}

}  // namespace ui
