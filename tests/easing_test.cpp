#include "ui/values/easing.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// A slow, obviously right reference: bisect the curve parameter to far below the tolerance.
double referenceBezier(double x1, double y1, double x2, double y2, double x) {
  const auto at = [](double p1, double p2, double s) {
    return 3 * (1 - s) * (1 - s) * s * p1 + 3 * (1 - s) * s * s * p2 + s * s * s;
  };
  double low = 0;
  double high = 1;
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    (at(x1, x2, mid) < x ? low : high) = mid;
  }
  return at(y1, y2, (low + high) / 2);
}

TEST(Easing, EndPointsAreExact) {
  for (ui::Easing easing : {ui::linear, ui::fastOutSlowIn}) {
    EXPECT_EQ(easing(0.0), 0.0);
    EXPECT_EQ(easing(1.0), 1.0);
  }
}

TEST(Easing, FastOutSlowInFollowsItsCurve) {
  double previous = 0;
  for (int i = 1; i < 1000; ++i) {
    const double t = i / 1000.0;
    const double eased = ui::fastOutSlowIn(t);
    // A 1e-6 error in x moves y by at most the curve's steepest slope (about 2.5) times that.
    EXPECT_NEAR(eased, referenceBezier(0.4, 0.0, 0.2, 1.0, t), 5e-6) << "t = " << t;
    EXPECT_GE(eased, previous) << "t = " << t;
    previous = eased;
  }
  // Fast out: well ahead of linear at the middle.
  EXPECT_GT(ui::fastOutSlowIn(0.5), 0.7);
}

TEST(Easing, SolvesCurvesWithFlatSpotsToTheTolerance) {
  // With both control points on the diagonal the curve is y = x, so the result shows the
  // solver's own error. These put x'(s) = 0 at the ends or in the middle, where Newton's method
  // alone stalls.
  constexpr std::array<std::array<double, 2>, 4> kDiagonalControls = {{
      {0.0, 1.0},
      {1.0, 0.0},
      {0.9, 1.0},
      {0.0, 0.1},
  }};
  for (const auto& [a, b] : kDiagonalControls) {
    for (double t : {1e-4, 0.01, 0.25, 0.5, 0.75, 0.99, 1 - 1e-4}) {
      EXPECT_NEAR(ui::cubicBezier(a, a, b, b, t), t, 1e-6)
          << "controls " << a << ", " << b << " at " << t;
    }
  }
}

}  // namespace
