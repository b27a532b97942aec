#pragma once

#include <algorithm>
#include <numbers>

#include "color/linear_algebra.h"
#include "color/math/exponential.h"
#include "color/math/roots.h"
#include "color/math/rounding.h"
#include "color/srgb.h"

// How the eye's responses to a colour form under one fixed set of viewing conditions (a D65
// display seen in a 200 lux room against a mid-grey, L* 50, background with average surround):
// chromatic adaptation, luminance adaptation and post-adaptation compression, as the CAM16
// model describes them.
namespace color {

// CAT16 chromatic adaptation: CIE XYZ to sharpened cone-like responses (the CAM16 model).
inline constexpr Mat3 kCat16 = {Vec3{0.401288, 0.650173, -0.051461},
                                Vec3{-0.250268, 1.204414, 0.045854},
                                Vec3{-0.002079, 0.048952, 0.953127}};

// The derived quantities of the viewing conditions that appearance formulas reuse.
struct ViewingConditions {
  double backgroundRatio;      // n: background luminance over white luminance
  double surroundExponent;     // c
  double chromaticSurround;    // Nc
  double backgroundInduction;  // Nbb, equal to the chromatic induction Ncb here
  double baseExponent;         // z
  double luminanceAdaptation;  // FL
  Vec3 discount;               // rgbD: per-channel degree-of-adaptation gains
  double achromaticWhite;      // Aw: achromatic response of the adapted white
  double chromaFactor;         // (1.64 - 0.29^n)^0.73, scales t^0.9 into chroma
};

namespace detail {

// CIE D65 white point with Y normalised to 100.
inline constexpr Vec3 kWhitePoint = {95.047, 100.0, 108.883};

// Illuminance of the viewing room in lux, giving white a luminance of 200/π cd/m².
inline constexpr double kAmbientLux = 200.0;

// Mid-grey background (L* 50), the customary CAM16 assumption when the real one is unknown.
inline constexpr double kBackgroundLstar = 50.0;

// Average surround (the CAM16 model): F, c and Nc.
inline constexpr double kSurroundFactor = 1.0;
inline constexpr double kSurroundExponent = 0.69;
inline constexpr double kSurroundChromatic = 1.0;

// Post-adaptation compression (the CAM16 model): exponent and half-saturation constant.
inline constexpr double kCompressionExponent = 0.42;
inline constexpr double kCompressionHalfSaturation = 27.13;
inline constexpr double kCompressionRange = 400.0;

constexpr double signOf(double x) {
  return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
}

}  // namespace detail

// Post-adaptation compression of one channel whose response was already scaled by FL/100, and
// its inverse. Both keep the sign, so out-of-gamut negatives survive the round trip.
constexpr double compressedResponse(double scaledResponse) {
  using namespace detail;
  const double powered = math::pow(math::abs(scaledResponse), kCompressionExponent);
  return signOf(scaledResponse) * kCompressionRange * powered /
         (powered + kCompressionHalfSaturation);
}

constexpr double uncompressedResponse(double compressed) {
  using namespace detail;
  const double magnitude = math::abs(compressed);
  // Responses at or beyond the ceiling have no preimage; clamping keeps pow's base valid.
  const double base =
      std::max(0.0, kCompressionHalfSaturation * magnitude / (kCompressionRange - magnitude));
  return signOf(compressed) * math::pow(base, 1.0 / kCompressionExponent);
}

namespace detail {

constexpr ViewingConditions standardConditions() {
  const double backgroundY = yFromLstar(kBackgroundLstar);
  const double adaptingLuminance = kAmbientLux / std::numbers::pi * backgroundY / 100.0;
  const double backgroundRatio = backgroundY / 100.0;

  // Degree of adaptation D (the CAM16 model): how completely the eye discounts the illuminant.
  const double degree = std::clamp(
      kSurroundFactor * (1.0 - (1.0 / 3.6) * math::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0,
      1.0);

  const Vec3 whiteCone = multiply(kCat16, kWhitePoint);
  Vec3 discount{};
  for (int i = 0; i < 3; ++i) discount[i] = degree * (100.0 / whiteCone[i]) + 1.0 - degree;

  // Luminance-level adaptation FL (the CAM16 model).
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double luminanceAdaptation =
      k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * math::cbrt(5.0 * adaptingLuminance);

  // Induction factors and base exponent from the background ratio (the CAM16 model).
  const double backgroundInduction = 0.725 / math::pow(backgroundRatio, 0.2);
  const double baseExponent = 1.48 + math::sqrt(backgroundRatio);

  // Achromatic response of white: weighted compressed responses (the CAM16 model).
  Vec3 whiteCompressed{};
  for (int i = 0; i < 3; ++i) {
    whiteCompressed[i] =
        compressedResponse(luminanceAdaptation * discount[i] * whiteCone[i] / 100.0);
  }
  const double achromaticWhite =
      (2.0 * whiteCompressed[0] + whiteCompressed[1] + 0.05 * whiteCompressed[2]) *
      backgroundInduction;

  // chromaFactor's 1.64, 0.29 and 0.73 come from the CAM16 chroma formula.
  return {.backgroundRatio = backgroundRatio,
          .surroundExponent = kSurroundExponent,
          .chromaticSurround = kSurroundChromatic,
          .backgroundInduction = backgroundInduction,
          .baseExponent = baseExponent,
          .luminanceAdaptation = luminanceAdaptation,
          .discount = discount,
          .achromaticWhite = achromaticWhite,
          .chromaFactor = math::pow(1.64 - math::pow(0.29, backgroundRatio), 0.73)};
}

}  // namespace detail

// Worked out by the compiler; every CAM16 and HCT function here works under these conditions.
inline constexpr ViewingConditions kStandardConditions = detail::standardConditions();

// The scaled, discounted cone responses whose compression gives the CAM16 signals, as one linear
// map from linear sRGB (linear sRGB -> XYZ -> CAT16 -> ×rgbD -> ×FL/100) and its inverse.
struct ResponseMaps {
  Mat3 scaledFromLinearRgb;
  Mat3 linearRgbFromScaled;
};

namespace detail {

constexpr ResponseMaps standardResponseMaps() {
  Vec3 gains{};
  for (int i = 0; i < 3; ++i) {
    gains[i] = kStandardConditions.discount[i] * kStandardConditions.luminanceAdaptation / 100.0;
  }
  const Mat3 forward = multiply(diagonal(gains), multiply(kCat16, kXyzFromLinearRgb));
  return {.scaledFromLinearRgb = forward, .linearRgbFromScaled = inverse(forward)};
}

}  // namespace detail

inline constexpr ResponseMaps kResponseMaps = detail::standardResponseMaps();

}  // namespace color
