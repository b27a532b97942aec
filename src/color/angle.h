#pragma once

#include <numbers>

#include "color/math/rounding.h"

namespace color {

constexpr double radiansFromDegrees(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
constexpr double degreesFromRadians(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

// Any angle in degrees, folded into [0, 360).
constexpr double sanitizeDegrees(double degrees) {
  const double folded = math::fmod(degrees, 360.0);
  const double positive = folded < 0.0 ? folded + 360.0 : folded;
  // A tiny negative input folds to 360 itself after the addition, which is outside the range.
  return positive >= 360.0 ? 0.0 : positive;
}

// Any angle in radians, folded into [0, 2π).
constexpr double sanitizeRadians(double radians) {
  constexpr double kTurn = 2.0 * std::numbers::pi;
  const double folded = math::fmod(radians, kTurn);
  const double positive = folded < 0.0 ? folded + kTurn : folded;
  return positive >= kTurn ? 0.0 : positive;
}

}  // namespace color
