/*
 * Solves for colours by tone, holding hue and chroma fixed.
 */
#include "color/palette.h"

#include "color/angle.h"
#include "color/hct.h"

namespace color {

TonalPalette::TonalPalette(double hue, double chroma)
    : hue_(sanitizeDegrees(hue)), chroma_(chroma) {}

Argb TonalPalette::tone(double t) const {
  // Nothing is cached; each call solves again.
  return solveHct(hue_, chroma_, t);
}

}  // namespace color
