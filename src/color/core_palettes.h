#pragma once

#include "color/argb.h"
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

// Primary keeps the seed's hue and at least a vivid chroma; the others are quieter companions,
// tertiary a sixth of a turn away, and error a fixed red independent of the seed.
CorePalettes corePalettesFromSeed(Argb seed);

}  // namespace color
