#pragma once

#include "color/angle.h"
#include "color/argb.h"
#include "color/cam16_adaptation.h"
#include "color/linear_algebra.h"
#include "color/math/exponential.h"
#include "color/math/roots.h"
#include "color/math/trigonometric.h"
#include "color/srgb.h"

// Appearance correlates of the CAM16 model (hue, chroma, lightness J) under the standard viewing
// conditions of cam16_adaptation.h.
namespace color {

// Red-green (a) and yellow-blue (b) opponent signals of compressed responses.
struct Opponent {
  double a;
  double b;
};

constexpr Opponent opponentFromCompressed(const Vec3& compressed) {
  // Opponent weights of the CAM16 model.
  const auto [r, g, b] = compressed;
  return {.a = (11.0 * r - 12.0 * g + b) / 11.0, .b = (r + g - 2.0 * b) / 9.0};
}

// Offset added to the summed compressed responses in the chroma denominator (the CAM16 model).
inline constexpr double kChromaDenominatorOffset = 0.305;

namespace detail {

// Scale of t in the chroma formula (the CAM16 model).
inline constexpr double kChromaScale = 50000.0 / 13.0;

}  // namespace detail

// The hue-dependent factor that turns opponent magnitude into t: (50000/13)·e_t·Nc·Ncb, where
// the eccentricity e_t models how strongly chroma is perceived around the hue circle.
constexpr double chromaticStrength(double hueRadians) {
  // Eccentricity e_t of the CAM16 model.
  const double eccentricity = 0.25 * (math::cos(hueRadians + 2.0) + 3.8);
  return detail::kChromaScale * eccentricity * kStandardConditions.chromaticSurround *
         kStandardConditions.backgroundInduction;
}

struct Cam16 {
  double hue;     // degrees, [0, 360)
  double chroma;  // C
  double j;       // lightness J
};

// Appearance of an XYZ (D65, Y 0..100) colour.
constexpr Cam16 cam16FromXyz(const Vec3& xyz) {
  const ViewingConditions& conditions = kStandardConditions;

  const Vec3 cone = multiply(kCat16, xyz);
  Vec3 compressed{};
  for (int i = 0; i < 3; ++i) {
    compressed[i] = compressedResponse(conditions.luminanceAdaptation * conditions.discount[i] *
                                       cone[i] / 100.0);
  }
  const auto [r, g, b] = compressed;
  const Opponent opponent = opponentFromCompressed(compressed);
  // Chroma denominator and achromatic weights of the CAM16 model.
  const double chromaDenominator = (20.0 * r + 20.0 * g + 21.0 * b) / 20.0;
  const double achromaticBase = (40.0 * r + 20.0 * g + b) / 20.0;

  const double hueRadians = math::atan2(opponent.b, opponent.a);
  const double hue = sanitizeDegrees(degreesFromRadians(hueRadians));

  const double achromatic = achromaticBase * conditions.backgroundInduction;
  const double j = 100.0 * math::pow(achromatic / conditions.achromaticWhite,
                                     conditions.surroundExponent * conditions.baseExponent);

  // CAM16 shifts hues below 20.14° up a turn for hue quadrature; the cosine in the
  // eccentricity is periodic, so the unshifted angle gives the same factor.
  const double t = chromaticStrength(hueRadians) * math::hypot(opponent.a, opponent.b) /
                   (chromaDenominator + kChromaDenominatorOffset);
  // The 0.9 power comes from the CAM16 chroma formula.
  const double alpha = conditions.chromaFactor * math::pow(t, 0.9);
  const double chroma = alpha * math::sqrt(j / 100.0);

  return {.hue = hue, .chroma = chroma, .j = j};
}

constexpr Cam16 cam16FromArgb(Argb argb) {
  return cam16FromXyz(xyzFromArgb(argb));
}

}  // namespace color
