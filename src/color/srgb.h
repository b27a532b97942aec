#pragma once

#include <algorithm>

#include "color/argb.h"
#include "color/linear_algebra.h"
#include "color/math/exponential.h"
#include "color/math/roots.h"
#include "color/math/rounding.h"

// sRGB encoding, CIE XYZ (D65) and CIE L*. Linear RGB and XYZ use a 0..100 scale (Y = 100 is
// white) so that they line up with L* and with the CAM16 formulas without rescaling.
namespace color {

// Linear sRGB to CIE XYZ under D65 (the sRGB standard). Its middle row gives relative luminance.
inline constexpr Mat3 kXyzFromLinearRgb = {Vec3{0.41233895, 0.35762064, 0.18051042},
                                           Vec3{0.2126, 0.7152, 0.0722},
                                           Vec3{0.01932141, 0.11916382, 0.95034478}};

// Inverse of kXyzFromLinearRgb, kept at full precision so round trips stay exact.
inline constexpr Mat3 kLinearRgbFromXyz = {
    Vec3{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    Vec3{-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    Vec3{0.05562093689691305, -0.20395524564742123, 1.0571799111220335}};

namespace detail {

// sRGB transfer curve (the sRGB standard): a short linear toe joined to an offset power law.
inline constexpr double kEncodedToeEnd = 0.04045;
inline constexpr double kLinearToeEnd = 0.0031308;
inline constexpr double kToeSlope = 12.92;
inline constexpr double kCurveOffset = 0.055;
inline constexpr double kCurveExponent = 2.4;

// CIE L* definition: ε = (6/29)³ marks where the cube root gives way to a straight line of slope
// κ, chosen so both pieces meet with equal value and slope.
inline constexpr double kLstarEpsilon = 216.0 / 24389.0;
inline constexpr double kLstarKappa = 24389.0 / 27.0;
// The literal 116 and 16 below scale L* = 116·f(Y) − 16 so white is 100 and black 0 (same source).

// Scale between 8-bit channels and the unit interval the transfer curve is defined on.
inline constexpr double kChannelMax = 255.0;

// Linear and XYZ values are kept on a 0..100 scale.
inline constexpr double kLinearScale = 100.0;

constexpr double lstarCompanding(double ratio) {
  return ratio > kLstarEpsilon ? math::cbrt(ratio) : (kLstarKappa * ratio + 16.0) / 116.0;
}

constexpr double lstarExpanding(double companded) {
  const double cubed = companded * companded * companded;
  return cubed > kLstarEpsilon ? cubed : (116.0 * companded - 16.0) / kLstarKappa;
}

}  // namespace detail

// An encoded channel on the 0..255 scale (fractions allowed) to its linear value, 0..100.
constexpr double linearized(double channel) {
  using namespace detail;
  const double encoded = channel / kChannelMax;
  const double linear =
      encoded <= kEncodedToeEnd
          ? encoded / kToeSlope
          : math::pow((encoded + kCurveOffset) / (1.0 + kCurveOffset), kCurveExponent);
  return linear * kLinearScale;
}

// A linear value (0..100) to the encoded 0..255 scale, neither rounded nor clamped.
constexpr double delinearized(double linear) {
  using namespace detail;
  const double unit = linear / kLinearScale;
  const double encoded =
      unit <= kLinearToeEnd
          ? unit * kToeSlope
          : (1.0 + kCurveOffset) * math::pow(unit, 1.0 / kCurveExponent) - kCurveOffset;
  return encoded * kChannelMax;
}

// A linear value to the nearest 8-bit level, clamped to 0..255.
constexpr int channelFromLinear(double linear) {
  return std::clamp(static_cast<int>(math::round(delinearized(linear))), 0, 255);
}

constexpr Vec3 linearRgbFromArgb(Argb argb) {
  return {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
}

// Each channel rounded to the nearest 8-bit level and clamped; alpha is always 255.
constexpr Argb argbFromLinearRgb(const Vec3& linearRgb) {
  return argbFromRgb(channelFromLinear(linearRgb[0]), channelFromLinear(linearRgb[1]),
                     channelFromLinear(linearRgb[2]));
}

constexpr Vec3 xyzFromArgb(Argb argb) {
  return multiply(kXyzFromLinearRgb, linearRgbFromArgb(argb));
}

constexpr Argb argbFromXyz(const Vec3& xyz) {
  return argbFromLinearRgb(multiply(kLinearRgbFromXyz, xyz));
}

// CIE L* (0..100) from relative luminance Y (0..100), and back.
constexpr double lstarFromY(double y) {
  return 116.0 * detail::lstarCompanding(y / detail::kLinearScale) - 16.0;
}

constexpr double yFromLstar(double lstar) {
  return detail::kLinearScale * detail::lstarExpanding((lstar + 16.0) / 116.0);
}

constexpr double lstarFromArgb(Argb argb) {
  return lstarFromY(xyzFromArgb(argb)[1]);
}

// The grey whose L* is closest to lstar.
constexpr Argb argbFromLstar(double lstar) {
  const int level = channelFromLinear(yFromLstar(lstar));
  return argbFromRgb(level, level, level);
}

}  // namespace color
