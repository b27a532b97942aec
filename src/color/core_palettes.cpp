#include "color/core_palettes.h"

#include <algorithm>

#include "color/hct.h"

namespace color {
namespace {

// Palette chromas and hue offsets of the scheme design: a seed duller than kMinPrimaryChroma
// still yields a primary that reads as an accent.
constexpr double kMinPrimaryChroma = 48.0;
constexpr double kSecondaryChroma = 16.0;
constexpr double kTertiaryHueShift = 60.0;
constexpr double kTertiaryChroma = 24.0;
constexpr double kNeutralChroma = 4.0;
constexpr double kNeutralVariantChroma = 8.0;
constexpr double kErrorHue = 25.0;
constexpr double kErrorChroma = 84.0;

}  // namespace

CorePalettes corePalettesFromSeed(Argb seed) {
  const Hct hct = hctFromArgb(seed);
  return {.primary = TonalPalette(hct.hue, std::max(kMinPrimaryChroma, hct.chroma)),
          .secondary = TonalPalette(hct.hue, kSecondaryChroma),
          .tertiary = TonalPalette(hct.hue + kTertiaryHueShift, kTertiaryChroma),
          .neutral = TonalPalette(hct.hue, kNeutralChroma),
          .neutralVariant = TonalPalette(hct.hue, kNeutralVariantChroma),
          .error = TonalPalette(kErrorHue, kErrorChroma)};
}

}  // namespace color
