#pragma once

#include "color/argb.h"

namespace color {

// One hue and chroma across every tone, so that tones picked for contrast still read as the
// same colour family.
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma);

  // The colour at tone t (0..100); chroma is reduced where sRGB cannot reach it.
  Argb tone(double t) const;

  double hue() const { return hue_; }
  double chroma() const { return chroma_; }

 private:
  double hue_;
  double chroma_;
};

}  // namespace color
