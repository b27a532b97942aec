#include "color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "color/angle.h"
#include "color/srgb.h"

namespace color {
namespace {

// CIE D65 white point with Y normalised to 100.
constexpr Vec3 kWhitePoint = {95.047, 100.0, 108.883};

// Illuminance of the viewing room in lux, giving white a luminance of 200/π cd/m².
constexpr double kAmbientLux = 200.0;

// Mid-grey background (L* 50), the customary CAM16 assumption when the real one is unknown.
constexpr double kBackgroundLstar = 50.0;

// Average surround (the CAM16 model): F, c and Nc.
constexpr double kSurroundFactor = 1.0;
constexpr double kSurroundExponent = 0.69;
constexpr double kSurroundChromatic = 1.0;

// Post-adaptation compression (the CAM16 model): exponent and half-saturation constant.
constexpr double kCompressionExponent = 0.42;
constexpr double kCompressionHalfSaturation = 27.13;
constexpr double kCompressionRange = 400.0;

// Scale of t in the chroma formula (the CAM16 model).
constexpr double kChromaScale = 50000.0 / 13.0;

double signOf(double x) {
  return x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
}

ViewingConditions computeStandardConditions() {
  const double backgroundY = yFromLstar(kBackgroundLstar);
  const double adaptingLuminance = kAmbientLux / std::numbers::pi * backgroundY / 100.0;
  const double backgroundRatio = backgroundY / 100.0;

  // Degree of adaptation D (the CAM16 model): how completely the eye discounts the illuminant.
  const double degree = std::clamp(
      kSurroundFactor * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0,
      1.0);

  const Vec3 whiteCone = multiply(kCat16, kWhitePoint);
  Vec3 discount{};
  for (int i = 0; i < 3; ++i) discount[i] = degree * (100.0 / whiteCone[i]) + 1.0 - degree;

  // Luminance-level adaptation FL (the CAM16 model).
  const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
  const double k4 = k * k * k * k;
  const double luminanceAdaptation =
      k4 * adaptingLuminance + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * adaptingLuminance);

  // Induction factors and base exponent from the background ratio (the CAM16 model).
  const double backgroundInduction = 0.725 / std::pow(backgroundRatio, 0.2);
  const double baseExponent = 1.48 + std::sqrt(backgroundRatio);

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
          .chromaFactor = std::pow(1.64 - std::pow(0.29, backgroundRatio), 0.73)};
}

}  // namespace

const ViewingConditions& standardViewingConditions() {
  static const ViewingConditions conditions = computeStandardConditions();
  return conditions;
}

double compressedResponse(double scaledResponse) {
  const double powered = std::pow(std::abs(scaledResponse), kCompressionExponent);
  return signOf(scaledResponse) * kCompressionRange * powered /
         (powered + kCompressionHalfSaturation);
}

double uncompressedResponse(double compressed) {
  const double magnitude = std::abs(compressed);
  // Responses at or beyond the ceiling have no preimage; clamping keeps pow's base valid.
  const double base =
      std::max(0.0, kCompressionHalfSaturation * magnitude / (kCompressionRange - magnitude));
  return signOf(compressed) * std::pow(base, 1.0 / kCompressionExponent);
}

Opponent opponentFromCompressed(const Vec3& compressed) {
  // Opponent weights of the CAM16 model.
  const auto [r, g, b] = compressed;
  return {.a = (11.0 * r - 12.0 * g + b) / 11.0, .b = (r + g - 2.0 * b) / 9.0};
}

double chromaticStrength(double hueRadians) {
  const ViewingConditions& conditions = standardViewingConditions();
  // Eccentricity e_t of the CAM16 model.
  const double eccentricity = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  return kChromaScale * eccentricity * conditions.chromaticSurround *
         conditions.backgroundInduction;
}

Cam16 cam16FromXyz(const Vec3& xyz) {
  const ViewingConditions& conditions = standardViewingConditions();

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

  const double hueRadians = std::atan2(opponent.b, opponent.a);
  const double hue = sanitizeDegrees(degreesFromRadians(hueRadians));

  const double achromatic = achromaticBase * conditions.backgroundInduction;
  const double j = 100.0 * std::pow(achromatic / conditions.achromaticWhite,
                                    conditions.surroundExponent * conditions.baseExponent);

  // CAM16 shifts hues below 20.14° up a turn for hue quadrature; the cosine in the
  // eccentricity is periodic, so the unshifted angle gives the same factor.
  const double t = chromaticStrength(hueRadians) * std::hypot(opponent.a, opponent.b) /
                   (chromaDenominator + kChromaDenominatorOffset);
  // The 0.9 power comes from the CAM16 chroma formula.
  const double alpha = conditions.chromaFactor * std::pow(t, 0.9);
  const double chroma = alpha * std::sqrt(j / 100.0);

  return {.hue = hue, .chroma = chroma, .j = j};
}

Cam16 cam16FromArgb(Argb argb) {
  return cam16FromXyz(xyzFromArgb(argb));
}

}  // namespace color
