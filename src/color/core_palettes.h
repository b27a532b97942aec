#pragma once

#include <algorithm>

#include "color/argb.h"
#include "color/hct.h"
#include "color/palette.h"

namespace color {

// The six palettes a colour scheme draws its roles from, all derived from one seed colour.
struct CorePalettes {
  TonalPalette primary;
  TonalPalette secondary;
  TonalPalette tertiary;
  TonalPalette neutral;
  TonalPalette neutralVariant;
  TonalPalette error;
};

namespace detail {

// Palette chromas and hue offsets of the scheme design: a seed duller than kMinPrimaryChroma
// still yields a primary that reads as an accent.
inline constexpr double kMinPrimaryChroma = 48.0;
inline constexpr double kSecondaryChroma = 16.0;
inline constexpr double kTertiaryHueShift = 60.0;
inline constexpr double kTertiaryChroma = 24.0;
inline constexpr double kNeutralChroma = 4.0;
inline constexpr double kNeutralVariantChroma = 8.0;
inline constexpr double kErrorHue = 25.0;
inline constexpr double kErrorChroma = 84.0;

}  // namespace detail

// Primary keeps the seed's hue and at least a vivid chroma; the others are quieter companions,
// tertiary a sixth of a turn away, and error a fixed red independent of the seed.
constexpr CorePalettes corePalettesFromSeed(Argb seed) {
  using namespace detail;
  const Hct hct = hctFromArgb(seed);
  return {.primary = TonalPalette(hct.hue, std::max(kMinPrimaryChroma, hct.chroma)),
          .secondary = TonalPalette(hct.hue, kSecondaryChroma),
          .tertiary = TonalPalette(hct.hue + kTertiaryHueShift, kTertiaryChroma),
          .neutral = TonalPalette(hct.hue, kNeutralChroma),
          .neutralVariant = TonalPalette(hct.hue, kNeutralVariantChroma),
          .error = TonalPalette(kErrorHue, kErrorChroma)};
}

}  // namespace color
