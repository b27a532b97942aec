#pragma once

#include <optional>

#include "color/angle.h"
#include "color/argb.h"
#include "color/cam16.h"
#include "color/cam16_adaptation.h"
#include "color/linear_algebra.h"
#include "color/math/rounding.h"
#include "color/math/trigonometric.h"
#include "color/srgb.h"

// The gamut boundary of sRGB at one luminance, searched for the colour of a given CAM16 hue. The
// HCT solver falls back on it when the requested chroma is out of reach.
namespace color {
namespace detail {

// Critical-plane bisection rounds: 2^8 covers the 255 planes between 8-bit levels.
inline constexpr int kMaxBisectionRounds = 8;

// CAM16 hue in radians of a linear sRGB point, which may lie outside the 8-bit grid.
constexpr double hueRadiansOf(const Vec3& linearRgb) {
  const Vec3 scaled = multiply(kResponseMaps.scaledFromLinearRgb, linearRgb);
  const Opponent opponent =
      opponentFromCompressed({compressedResponse(scaled[0]), compressedResponse(scaled[1]),
                              compressedResponse(scaled[2])});
  return math::atan2(opponent.b, opponent.a);
}

// True when walking counter-clockwise from a reaches b strictly before c.
constexpr bool inCyclicOrder(double a, double b, double c) {
  return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

constexpr bool withinCube(double component) {
  return 0.0 <= component && component <= 100.0;
}

// The n-th intersection (0..11) of the plane of luminance y with an edge of the linear RGB cube.
// Each edge fixes two channels at 0 or 100 and leaves the third to be solved from y.
constexpr std::optional<Vec3> planeCorner(double y, int n) {
  const Vec3& weights = kXyzFromLinearRgb[1];
  const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
  const double coordB = n % 2 == 0 ? 0.0 : 100.0;

  // Edges are grouped by which channel is free: red, then green, then blue.
  const int free = n / 4;
  const int first = (free + 1) % 3;
  const int second = (free + 2) % 3;
  Vec3 corner{};
  corner[first] = coordA;
  corner[second] = coordB;
  corner[free] = (y - weights[first] * coordA - weights[second] * coordB) / weights[free];
  if (!withinCube(corner[free])) return std::nullopt;
  return corner;
}

struct Segment {
  Vec3 left;
  Vec3 right;
  double leftHue;
  double rightHue;
};

// The edge of the luminance plane's polygon that the target hue crosses.
constexpr Segment boundarySegment(double y, double targetHue) {
  Segment segment{};
  bool found = false;
  bool uncut = true;
  for (int n = 0; n < 12; ++n) {
    const std::optional<Vec3> corner = planeCorner(y, n);
    if (!corner) continue;
    const double cornerHue = hueRadiansOf(*corner);
    if (!found) {
      segment = {*corner, *corner, cornerHue, cornerHue};
      found = true;
      continue;
    }
    if (uncut || inCyclicOrder(segment.leftHue, cornerHue, segment.rightHue)) {
      uncut = false;
      if (inCyclicOrder(segment.leftHue, targetHue, cornerHue)) {
        segment.right = *corner;
        segment.rightHue = cornerHue;
      } else {
        segment.left = *corner;
        segment.leftHue = cornerHue;
      }
    }
  }
  return segment;
}

// Linear value of the i-th boundary between adjacent 8-bit levels: colours on either side
// round to different levels, so bisecting over these planes is exact at 8-bit precision.
constexpr double criticalPlane(int index) {
  return linearized(index + 0.5);
}

// The point on the line through from and to whose given axis equals value.
constexpr Vec3 pointAtCoordinate(const Vec3& from, const Vec3& to, int axis, double value) {
  const double fraction = (value - from[axis]) / (to[axis] - from[axis]);
  Vec3 point{};
  for (int i = 0; i < 3; ++i) point[i] = from[i] + (to[i] - from[i]) * fraction;
  return point;
}

// Narrows the boundary segment, axis by axis, to the pair of critical planes around the hue.
constexpr Argb solveOnBoundary(double hueRadians, double y) {
  Segment segment = boundarySegment(y, hueRadians);
  for (int axis = 0; axis < 3; ++axis) {
    if (segment.left[axis] == segment.right[axis]) continue;
    const double leftLevel = delinearized(segment.left[axis]) - 0.5;
    const double rightLevel = delinearized(segment.right[axis]) - 0.5;
    const bool ascending = segment.left[axis] < segment.right[axis];
    int leftPlane = static_cast<int>(ascending ? math::floor(leftLevel) : math::ceil(leftLevel));
    int rightPlane = static_cast<int>(ascending ? math::ceil(rightLevel) : math::floor(rightLevel));
    for (int round = 0; round < kMaxBisectionRounds; ++round) {
      if (rightPlane - leftPlane >= -1 && rightPlane - leftPlane <= 1) break;
      const int middlePlane = static_cast<int>(math::floor((leftPlane + rightPlane) / 2.0));
      const Vec3 middle =
          pointAtCoordinate(segment.left, segment.right, axis, criticalPlane(middlePlane));
      const double middleHue = hueRadiansOf(middle);
      if (inCyclicOrder(segment.leftHue, hueRadians, middleHue)) {
        segment.right = middle;
        segment.rightHue = middleHue;
        rightPlane = middlePlane;
      } else {
        segment.left = middle;
        segment.leftHue = middleHue;
        leftPlane = middlePlane;
      }
    }
  }
  Vec3 midpoint{};
  for (int i = 0; i < 3; ++i) midpoint[i] = (segment.left[i] + segment.right[i]) / 2.0;
  return argbFromLinearRgb(midpoint);
}

}  // namespace detail
}  // namespace color
