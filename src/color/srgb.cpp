#include "color/srgb.h"

#include <algorithm>
#include <cmath>

namespace color {
namespace {

// sRGB transfer curve (the sRGB standard): a short linear toe joined to an offset power law.
constexpr double kEncodedToeEnd = 0.04045;
constexpr double kLinearToeEnd = 0.0031308;
constexpr double kToeSlope = 12.92;
constexpr double kCurveOffset = 0.055;
constexpr double kCurveExponent = 2.4;

// CIE L* definition: ε = (6/29)³ marks where the cube root gives way to a straight line of slope
// κ, chosen so both pieces meet with equal value and slope.
constexpr double kLstarEpsilon = 216.0 / 24389.0;
constexpr double kLstarKappa = 24389.0 / 27.0;
// The literal 116 and 16 below scale L* = 116·f(Y) − 16 so white is 100 and black 0 (same source).

// Scale between 8-bit channels and the unit interval the transfer curve is defined on.
constexpr double kChannelMax = 255.0;

// Linear and XYZ values are kept on a 0..100 scale.
constexpr double kLinearScale = 100.0;

double lstarCompanding(double ratio) {
  return ratio > kLstarEpsilon ? std::cbrt(ratio) : (kLstarKappa * ratio + 16.0) / 116.0;
}

double lstarExpanding(double companded) {
  const double cubed = companded * companded * companded;
  return cubed > kLstarEpsilon ? cubed : (116.0 * companded - 16.0) / kLstarKappa;
}

}  // namespace

double linearized(double channel) {
  const double encoded = channel / kChannelMax;
  const double linear =
      encoded <= kEncodedToeEnd
          ? encoded / kToeSlope
          : std::pow((encoded + kCurveOffset) / (1.0 + kCurveOffset), kCurveExponent);
  return linear * kLinearScale;
}

double delinearized(double linear) {
  const double unit = linear / kLinearScale;
  const double encoded =
      unit <= kLinearToeEnd
          ? unit * kToeSlope
          : (1.0 + kCurveOffset) * std::pow(unit, 1.0 / kCurveExponent) - kCurveOffset;
  return encoded * kChannelMax;
}

int channelFromLinear(double linear) {
  return std::clamp(static_cast<int>(std::round(delinearized(linear))), 0, 255);
}

Vec3 linearRgbFromArgb(Argb argb) {
  return {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
}

Argb argbFromLinearRgb(const Vec3& linearRgb) {
  return argbFromRgb(channelFromLinear(linearRgb[0]), channelFromLinear(linearRgb[1]),
                     channelFromLinear(linearRgb[2]));
}

Vec3 xyzFromArgb(Argb argb) {
  return multiply(kXyzFromLinearRgb, linearRgbFromArgb(argb));
}

Argb argbFromXyz(const Vec3& xyz) {
  return argbFromLinearRgb(multiply(kLinearRgbFromXyz, xyz));
}

double lstarFromY(double y) {
  return 116.0 * lstarCompanding(y / kLinearScale) - 16.0;
}

double yFromLstar(double lstar) {
  return kLinearScale * lstarExpanding((lstar + 16.0) / 116.0);
}

double lstarFromArgb(Argb argb) {
  return lstarFromY(xyzFromArgb(argb)[1]);
}

Argb argbFromLstar(double lstar) {
  const int level = channelFromLinear(yFromLstar(lstar));
  return argbFromRgb(level, level, level);
}

}  // namespace color
