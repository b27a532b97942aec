#pragma once

#include <optional>

#include "color/angle.h"
#include "color/argb.h"
#include "color/cam16.h"
#include "color/cam16_adaptation.h"
#include "color/gamut_boundary.h"
#include "color/linear_algebra.h"
#include "color/math/exponential.h"
#include "color/math/roots.h"
#include "color/math/rounding.h"
#include "color/math/trigonometric.h"
#include "color/srgb.h"

// HCT: CAM16 hue and chroma paired with CIE L* as tone. Tone alone decides contrast, so
// palettes can vary it while hue and colourfulness stay put.
namespace color {

struct Hct {
  double hue;     // degrees, [0, 360)
  double chroma;  // CAM16 chroma, 0 for greys; the reachable maximum depends on hue and tone
  double tone;    // CIE L*, 0..100
};

namespace detail {

// Below this chroma, or this close to black or white, every hue gives the same colour, and the
// CAM16 inversion loses precision; the grey of the tone is the answer.
inline constexpr double kMinChroma = 1e-4;
inline constexpr double kMinTone = 1e-4;
inline constexpr double kMaxTone = 99.9999;

// Newton iterations on J: enough for the exact path to converge when an answer exists.
inline constexpr int kMaxLightnessRounds = 5;
// Luminance error (Y on 0..100) treated as converged.
inline constexpr double kLuminanceTolerance = 0.002;
// Slack above 100 for linear components, absorbing rounding at the top of the cube.
inline constexpr double kLinearCeiling = 100.01;

// An initial guess for J from Y, fitted to CAM16 J under the standard conditions.
inline constexpr double kLightnessGuessScale = 11.0;

// Inverse of the CAM16 opponent and achromatic transforms (the CAM16 model), giving compressed
// R, G, B from p2, a and b.
inline constexpr double kOpponentInverseDivisor = 1403.0;
inline constexpr Vec3 kRedFromOpponent = {460.0, 451.0, 288.0};
inline constexpr Vec3 kGreenFromOpponent = {460.0, -891.0, -261.0};
inline constexpr Vec3 kBlueFromOpponent = {460.0, -220.0, -6300.0};

constexpr double luminanceOf(const Vec3& linearRgb) {
  return dot(kXyzFromLinearRgb[1], linearRgb);
}

// Tries to hit the requested chroma exactly by Newton iteration on J, inverting CAM16 at each
// step. Fails when the colour lies outside sRGB, which the caller handles on the boundary.
constexpr std::optional<Argb> solveByLightness(double hueRadians, double chroma, double y) {
  const ViewingConditions& conditions = kStandardConditions;
  const Mat3& linearRgbFromScaled = kResponseMaps.linearRgbFromScaled;

  const double hueSin = math::sin(hueRadians);
  const double hueCos = math::cos(hueRadians);
  const double strength = chromaticStrength(hueRadians);

  double j = math::sqrt(y) * kLightnessGuessScale;
  for (int round = 0; round < kMaxLightnessRounds; ++round) {
    const double jNormalized = j / 100.0;
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / math::sqrt(jNormalized);
    // Inverts the CAM16 chroma formula alpha = chromaFactor·t^0.9.
    const double t = math::pow(alpha / conditions.chromaFactor, 1.0 / 0.9);

    // Achromatic response for this J, then the opponent signals that give chroma and hue.
    const double achromatic =
        conditions.achromaticWhite *
        math::pow(jNormalized, 1.0 / (conditions.surroundExponent * conditions.baseExponent));
    const double p2 = achromatic / conditions.backgroundInduction;
    // Opponent magnitude solved from t's definition, the denominator rewritten in p2, a and b.
    const double gamma = 23.0 * (p2 + kChromaDenominatorOffset) * t /
                         (23.0 * strength + 11.0 * t * hueCos + 108.0 * t * hueSin);
    const Vec3 opponent = {p2, gamma * hueCos, gamma * hueSin};

    const Vec3 compressed = {dot(kRedFromOpponent, opponent) / kOpponentInverseDivisor,
                             dot(kGreenFromOpponent, opponent) / kOpponentInverseDivisor,
                             dot(kBlueFromOpponent, opponent) / kOpponentInverseDivisor};
    const Vec3 scaled = {uncompressedResponse(compressed[0]), uncompressedResponse(compressed[1]),
                         uncompressedResponse(compressed[2])};
    const Vec3 linearRgb = multiply(linearRgbFromScaled, scaled);

    if (linearRgb[0] < 0.0 || linearRgb[1] < 0.0 || linearRgb[2] < 0.0) return std::nullopt;

    const double reachedY = luminanceOf(linearRgb);
    if (reachedY <= 0.0) return std::nullopt;

    if (round == kMaxLightnessRounds - 1 || math::abs(reachedY - y) < kLuminanceTolerance) {
      if (linearRgb[0] > kLinearCeiling || linearRgb[1] > kLinearCeiling ||
          linearRgb[2] > kLinearCeiling) {
        return std::nullopt;
      }
      return argbFromLinearRgb(linearRgb);
    }
    // Newton step, using Y ∝ J² near the answer.
    j -= (reachedY - y) * j / (2.0 * reachedY);
  }
  return std::nullopt;
}

}  // namespace detail

constexpr Hct hctFromArgb(Argb argb) {
  const Cam16 appearance = cam16FromArgb(argb);
  return {.hue = appearance.hue, .chroma = appearance.chroma, .tone = lstarFromArgb(argb)};
}

// The sRGB colour with this tone and hue (any angle in degrees) whose chroma is as close as
// possible to the request. When the chroma is out of reach, the result keeps the tone and the
// hue as nearly as the gamut boundary allows. Solving a colour's own HCT gives it back exactly.
constexpr Argb solveHct(double hue, double chroma, double tone) {
  using namespace detail;
  if (chroma < kMinChroma || tone < kMinTone || tone > kMaxTone) return argbFromLstar(tone);

  const double hueRadians = radiansFromDegrees(sanitizeDegrees(hue));
  const double y = yFromLstar(tone);
  if (const std::optional<Argb> exact = solveByLightness(hueRadians, chroma, y)) return *exact;
  return solveOnBoundary(hueRadians, y);
}

}  // namespace color
