#pragma once

#include "color/argb.h"
#include "color/linear_algebra.h"

// The CAM16 colour appearance model under one fixed set of viewing conditions: a D65 display
// seen in a 200 lux room against a mid-grey (L* 50) background with average surround.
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

// Computed once on first use; every CAM16 and HCT function here works under these conditions.
const ViewingConditions& standardViewingConditions();

struct Cam16 {
  double hue;     // degrees, [0, 360)
  double chroma;  // C
  double j;       // lightness J
};

// Appearance of an XYZ (D65, Y 0..100) colour.
Cam16 cam16FromXyz(const Vec3& xyz);
Cam16 cam16FromArgb(Argb argb);

// Post-adaptation compression of one channel whose response was already scaled by FL/100, and
// its inverse. Both keep the sign, so out-of-gamut negatives survive the round trip.
double compressedResponse(double scaledResponse);
double uncompressedResponse(double compressed);

// Red-green (a) and yellow-blue (b) opponent signals of compressed responses.
struct Opponent {
  double a;
  double b;
};
Opponent opponentFromCompressed(const Vec3& compressed);

// Offset added to the summed compressed responses in the chroma denominator (the CAM16 model).
inline constexpr double kChromaDenominatorOffset = 0.305;

// The hue-dependent factor that turns opponent magnitude into t: (50000/13)·e_t·Nc·Ncb, where
// the eccentricity e_t models how strongly chroma is perceived around the hue circle.
double chromaticStrength(double hueRadians);

}  // namespace color
