#pragma once

#include "ui/values/seconds.h"

// Easings map the time fraction of a motion (0..1) to its progress (0..1); each maps 0 to 0
// and 1 to 1. They are plain functions so a description can carry one by value.

namespace ui {

using Easing = double (*)(double);

double linear(double t);

// The cubic Bezier from (0,0) to (1,1) with control points (0.4, 0.0) and (0.2, 1.0):
// quick to leave, slow to settle.
double fastOutSlowIn(double t);

// Any cubic Bezier from (0,0) to (1,1) with control points (x1, y1) and (x2, y2), x1 and x2
// within [0, 1]: solves the curve parameter whose x is `t` to within 1e-6 and returns its y.
double cubicBezier(double x1, double y1, double x2, double y2, double t);

// How a moving child travels to a new target.
struct Transition {
  Seconds duration{0};
  Easing easing = linear;
};

}  // namespace ui
