#pragma once

#include "color/argb.h"

// HCT: CAM16 hue and chroma paired with CIE L* as tone. Tone alone decides contrast, so
// palettes can vary it while hue and colourfulness stay put.
namespace color {

struct Hct {
  double hue;     // degrees, [0, 360)
  double chroma;  // CAM16 chroma, 0 for greys; the reachable maximum depends on hue and tone
  double tone;    // CIE L*, 0..100
};

Hct hctFromArgb(Argb argb);

// The sRGB colour with this tone and hue (any angle in degrees) whose chroma is as close as
// possible to the request. When the chroma is out of reach, the result keeps the tone and the
// hue as nearly as the gamut boundary allows. Solving a colour's own HCT gives it back exactly.
Argb solveHct(double hue, double chroma, double tone);

}  // namespace color
