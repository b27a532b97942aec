#include "ui/values/easing.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

constexpr double kTolerance = 1e-6;

// One coordinate of a cubic Bezier whose end points are 0 and 1, at curve parameter s.
double bezierAt(double p1, double p2, double s) {
  const double r = 1 - s;
  return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s) {
  const double r = 1 - s;
  return 3 * r * r * p1 + 6 * r * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

// x(s) is monotonic for control x values inside [0, 1]; Newton converges in a few steps
// almost everywhere, and bisection catches the flat spots where it would not.
double solveParameter(double x1, double x2, double x) {
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double error = bezierAt(x1, x2, s) - x;
    if (std::abs(error) < kTolerance) return s;
    const double slope = bezierSlope(x1, x2, s);
    if (std::abs(slope) < 1e-9) break;
    s -= error / slope;
    if (s < 0 || s > 1) break;
  }
  double low = 0;
  double high = 1;
  s = x;
  while (high - low > kTolerance) {
    const double value = bezierAt(x1, x2, s);
    if (std::abs(value - x) < kTolerance) break;
    (value < x ? low : high) = s;
    s = (low + high) / 2;
  }
  return s;
}

}  // namespace

double linear(double t) {
  return t;
}

double cubicBezier(double x1, double y1, double x2, double y2, double t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return bezierAt(y1, y2, solveParameter(x1, x2, t));
}

double fastOutSlowIn(double t) {
  return cubicBezier(0.4, 0.0, 0.2, 1.0, t);
}

}  // namespace ui
