/*
 * Pins down how variants are named, which one suits a box or a pixel ratio, and in what order the
 * others are tried.
 */
#include "pictures/picture_variants.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureVariants, NamesEachVariantsFile) {
  EXPECT_EQ(pictures::variantPath("assets/desk.png", 1), "assets/desk.png");
  EXPECT_EQ(pictures::variantPath("assets/desk.png", 2), "assets/desk@2x.png");
  EXPECT_EQ(pictures::variantPath("assets/truckL.png", 3), "assets/truckL@3x.png");
  // The dot belongs to the folder, not to an extension, so the suffix goes at the very end.
  EXPECT_EQ(pictures::variantPath("my.assets/desk", 2), "my.assets/desk@2x");
}

TEST(PictureVariants, ChoosesTheSmallestAtLeastAsLargeAsDrawn) {
  struct Case {
    const char* name;
    ui::PixelSize box;
    int variant;
  };
  const ui::PixelSize desk{896, 504};
  // Both sides count: 900 x 1100 is about 2.2 times the height of 504, so it takes 3x although its
  // width alone would fit 2x.
  const Case cases[] = {
      {"1280 x 720 at 1x", {896, 504}, 1}, {"a pixel larger from rounding", {897, 505}, 1},
      {"smaller", {448, 252}, 1},          {"1920 x 1080", {1344, 756}, 2},
      {"2560 x 1440", {1792, 1008}, 2},    {"taller than wide would say", {900, 1100}, 3},
      {"3840 x 2160", {2688, 1512}, 3},    {"beyond", {5376, 3024}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(pictures::variantFor(c.box, desk), c.variant) << c.name;
  EXPECT_EQ(pictures::variantForRatio(1), 1);
  EXPECT_EQ(pictures::variantForRatio(1.25), 2);
  EXPECT_EQ(pictures::variantForRatio(2), 2);
  EXPECT_EQ(pictures::variantForRatio(4), 3);
}

TEST(PictureVariants, TriesLargerVariantsBeforeSmallerOnes) {
  EXPECT_EQ(pictures::variantsToTry(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pictures::variantsToTry(2), (std::vector<int>{2, 3, 1}));
  // Nothing is larger than 3x, so the nearest smaller one comes next.
  EXPECT_EQ(pictures::variantsToTry(3), (std::vector<int>{3, 2, 1}));
}

}  // namespace
