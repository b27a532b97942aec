#pragma once

#include "color/angle.h"
#include "color/argb.h"
#include "color/hct.h"

namespace color {

// One hue and chroma across every tone, so that tones picked for contrast still read as the
// same colour family.
class TonalPalette {
 public:
  constexpr TonalPalette(double hue, double chroma) : hue_(sanitizeDegrees(hue)), chroma_(chroma) {}

  // The colour at tone t (0..100); chroma is reduced where sRGB cannot reach it.
  constexpr Argb tone(double t) const { return solveHct(hue_, chroma_, t); }

  constexpr double hue() const { return hue_; }
  constexpr double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
};

}  // namespace color
