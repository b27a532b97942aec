#pragma once

#include <string>
#include <vector>

#include "ui/values/pixels.h"

// Each picture ships in resolution variants: NAME.png at the size it has in a 1280 x 720
// window, NAME@2x.png and NAME@3x.png at two and three times that. A picture is decoded from
// the smallest variant at least as large as it is drawn, so it is only ever shrunk a little.

namespace pictures {

// The page's loader chooses each picture's first variant before the program runs, as
// variantForRatio does, with these two figures, which it takes from here (web/CMakeLists.txt).
inline constexpr int kLargestVariant = 3;
// Pixel sizes are rounded, so a box may come out a pixel or two larger than exactly 1x or 2x;
// that much enlarging does not show.
inline constexpr double kVariantSlack = 0.02;

// The file of `asset`'s variant at `scale` (1, 2 or 3): "assets/desk.png" at 2 is
// "assets/desk@2x.png".
std::string variantPath(const std::string& asset, int scale);

// The variant to decode for a picture whose 1x variant is `oneX` pixels, drawn at `box`.
int variantFor(ui::PixelSize box, ui::PixelSize oneX);

// The variant to decode first for a window of `pixelRatio` device pixels per logical pixel,
// before a picture's size is known.
int variantForRatio(double pixelRatio);

// The variants to try, in order, when `wanted` is: the larger ones first (a picture shrunk
// looks better than one enlarged), then the smaller ones.
std::vector<int> variantsToTry(int wanted);

}  // namespace pictures
