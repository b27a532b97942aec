#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pixel_buffer.h"
#include "raster/draw.h"
#include "raster/resample.h"
#include "raster/sprite.h"

namespace {

using raster::Bitmap;
using raster::Sprite;
using testing_support::PixelBuffer;
using ui::PixelRect;

// The list is row-major and must hold at least width * height pixels, as the index is not checked.
// Writing through row(y) keeps the tests independent of how rows lie in memory.
Bitmap bitmapOf(int width, int height, const std::vector<std::uint32_t>& pixels) {
  Bitmap bitmap({width, height});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      bitmap.row(y)[x] = pixels[static_cast<std::size_t>(y * width + x)];
  }
  return bitmap;
}

TEST(Raster, PremultipliedOver) {
  struct Case {
    const char* name;
    std::uint32_t source;
    std::uint32_t target;
    std::uint32_t expected;
  };
  // Each channel is source + target * (255 - source alpha) / 255, rounded to nearest. In the last
  // case the target's alpha gives 128 * 127 / 255 = 63.75, so 0x40, and 0x80 + 0x40 = 0xC0;
  // cutting off the fraction would give 0xBF.
  const Case cases[] = {
      {"opaque covers", 0xFF102030, 0xFFFFFFFF, 0xFF102030},
      {"transparent leaves", 0x00000000, 0xFF405060, 0xFF405060},
      {"half black on white", 0x80000000, 0xFFFFFFFF, 0xFF7F7F7F},
      {"half red on blue", 0x80800000, 0xFF0000FF, 0xFF80007F},
      {"on a transparent target", 0x40102030, 0x00000000, 0x40102030},
      {"over half-covered", 0x80400000, 0x80004000, 0xC0402000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(raster::over(c.source, c.target), c.expected) << c.name;
  }
}

TEST(Raster, ColoursArePremultipliedInTheSurfacesOrder) {
  EXPECT_EQ(raster::toPixel(0xFF112233, raster::ChannelOrder::Argb), 0xFF112233u);
  EXPECT_EQ(raster::toPixel(0xFF112233, raster::ChannelOrder::Abgr), 0xFF332211u);
  // The input colour is not premultiplied: at alpha 0x80, red 0xFF becomes 0x80 and green 0x80
  // becomes 0x40. At alpha 0, as in the next line, no colour is left.
  EXPECT_EQ(raster::toPixel(0x80FF8000, raster::ChannelOrder::Argb), 0x80804000u);
  EXPECT_EQ(raster::toPixel(0x00FFFFFF, raster::ChannelOrder::Argb), 0x00000000u);
}

TEST(Raster, FillsOnlyTheAreaInsideTheTarget) {
  PixelBuffer canvas({4, 3}, 0);
  // The rectangle is left, top, width, height: columns -2 to 1 and rows 1 to 5, of which columns 0
  // and 1 in rows 1 and 2 lie on the canvas.
  raster::fill(canvas.view, {-2, 1, 4, 5}, 7);
  const std::vector<std::uint32_t> expected = {0, 0, 0, 0,  //
                                               7, 7, 0, 0,  //
                                               7, 7, 0, 0};
  EXPECT_EQ(canvas.pixels, expected);
}

TEST(Raster, ASpriteKnowsWhereItIsOpaqueAndWhereItBlends) {
  const Sprite sprite(bitmapOf(6, 1, {0, 0xFF000001, 0xFF000002, 0x80000000, 0, 0xFF000003}));
  // Transparent pixels belong to no run, and a change of opacity ends one: pixel 3 touches the run
  // of pixels 1 and 2 but is half covered, so it starts its own.
  const auto runs = sprite.runs(0);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ((std::vector<int>{runs[0].start, runs[0].length, runs[0].opaque}),
            (std::vector<int>{1, 2, 1}));
  EXPECT_EQ((std::vector<int>{runs[1].start, runs[1].length, runs[1].opaque}),
            (std::vector<int>{3, 1, 0}));
  EXPECT_EQ((std::vector<int>{runs[2].start, runs[2].length, runs[2].opaque}),
            (std::vector<int>{5, 1, 1}));
}

// The sprite of straight rows of one width, made a row at a time as a decoder gives them.
Sprite straightSprite(const std::vector<std::vector<std::uint32_t>>& rows) {
  const int width = static_cast<int>(rows[0].size());
  Sprite::Builder builder({width, static_cast<int>(rows.size())}, Sprite());
  for (const auto& row : rows) builder.addStraightRow(row.data(), width);
  return std::move(builder).finish();
}

TEST(Raster, ASpriteFromStraightRowsIsTheSpriteOfThoseRowsPremultiplied) {
  // What a decoder hands over: opaque, half-covered and clear pixels, clear ones with and
  // without colour, runs of each at the row's ends and more than four clear ones in a row.
  const std::vector<std::vector<std::uint32_t>> rows = {
      {0x80FF8040, 0xFF102030, 0x00FFFFFF, 0, 0, 0, 0, 0, 0x01FFFFFF, 0xFE806040, 0xFF000000},
      {0, 0x00123456, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0xFFFFFFFF, 0xFFFFFFFF, 0x7F000000, 0x80FFFFFF, 0, 0xFF010203, 0, 0, 0, 0, 0x40C08000},
  };
  const int width = static_cast<int>(rows[0].size());
  const int height = static_cast<int>(rows.size());
  std::vector<std::uint32_t> premultiplied;
  for (const auto& row : rows) {
    for (const std::uint32_t pixel : row) premultiplied.push_back(raster::premultiply(pixel));
  }
  const Sprite expected(bitmapOf(width, height, premultiplied));
  const Sprite straight = straightSprite(rows);
  ASSERT_EQ(straight.size(), expected.size());
  EXPECT_EQ(straight.storedPixels(), expected.storedPixels()) << "clear pixels are not stored";
  for (int y = 0; y < height; ++y) {
    const auto a = straight.runs(y);
    const auto b = expected.runs(y);
    ASSERT_EQ(a.size(), b.size()) << "row " << y;
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].start, b[i].start) << "row " << y;
      EXPECT_EQ(a[i].length, b[i].length) << "row " << y;
      EXPECT_EQ(a[i].opaque, b[i].opaque) << "row " << y;
    }
    for (int x = 0; x < width; ++x) {
      EXPECT_EQ(straight.pixelAt(x, y), expected.pixelAt(x, y)) << x << "," << y;
    }
  }
}

// Opaque runs are found four pixels at a time: a run of any length ends at the first pixel that
// is not opaque, wherever it falls in a group of four, whichever way the sprite is made.
TEST(Raster, AnOpaqueRunEndsAtItsFirstPixelThatIsNotOpaque) {
  for (int length = 1; length <= 9; ++length) {
    for (const std::uint32_t after : {0x80402010u, 0x00000000u}) {
      std::vector<std::uint32_t> row(static_cast<std::size_t>(length), 0xFF102030u);
      row.push_back(after);
      row.insert(row.end(), 5, 0xFF405060u);
      const int width = static_cast<int>(row.size());
      const Sprite fromBitmap(bitmapOf(width, 1, row));
      const Sprite fromStraight = straightSprite({row});
      for (const Sprite* sprite : {&fromBitmap, &fromStraight}) {
        const auto runs = sprite->runs(0);
        ASSERT_GE(runs.size(), 2u) << length;
        EXPECT_EQ((std::vector<int>{runs[0].start, runs[0].length, runs[0].opaque}),
                  (std::vector<int>{0, length, 1}))
            << "a run of " << length << ", then " << std::hex << after;
        EXPECT_EQ(runs.back().start + runs.back().length, width) << length;
        EXPECT_TRUE(runs.back().opaque) << length;
      }
    }
  }
}

TEST(Raster, DrawsASpriteOverTheTargetOnlyInsideTheClip) {
  // 3 x 2: an opaque run, a blended pixel and a transparent one; then a row the other way.
  const Sprite sprite(bitmapOf(3, 2,
                               {0xFF0000FF, 0x80000080, 0x00000000,  //
                                0x00000000, 0x80000080, 0xFF0000FF}));
  struct Case {
    const char* name;
    int left;
    int top;
    PixelRect clip;
    std::vector<std::uint32_t> expected;  // 5 x 3, white at first
  };
  constexpr std::uint32_t W = 0xFFFFFFFF;
  constexpr std::uint32_t B = 0xFF0000FF;
  constexpr std::uint32_t H = 0xFF7F7FFF;  // half blue over white
  // In the case partly off the target, the sprite's column 0 falls at x = -1 and its second row at
  // y = 3, so just the blended pixel of its first row shows, at x = 0, y = 2.
  const Case cases[] = {
      {"whole", 1, 1, {0, 0, 5, 3}, {W, W, W, W, W, W, B, H, W, W, W, W, H, B, W}},
      {"clipped to one column", 1, 1, {2, 0, 1, 3}, {W, W, W, W, W, W, W, H, W, W, W, W, H, W, W}},
      {"partly off the target", -1, 2, {0, 0, 5, 3}, {W, W, W, W, W, W, W, W, W, W, H, W, W, W, W}},
      {"off the target entirely",
       5,
       0,
       {0, 0, 5, 3},
       {W, W, W, W, W, W, W, W, W, W, W, W, W, W, W}},
  };
  for (const Case& c : cases) {
    PixelBuffer canvas({5, 3}, W);
    raster::draw(canvas.view, sprite, c.left, c.top, c.clip);
    EXPECT_EQ(canvas.pixels, c.expected) << c.name;
  }
}

TEST(Raster, ResamplingKeepsFlatColourFlatAtAnySize) {
  const Bitmap source = bitmapOf(3, 2, std::vector<std::uint32_t>(6, 0xFF336699));
  // From 3 x 2 these shrink both sides, shrink one while growing the other, grow both, and keep
  // the size.
  for (const ui::PixelSize size :
       {ui::PixelSize{1, 1}, ui::PixelSize{2, 5}, ui::PixelSize{40, 17}, ui::PixelSize{3, 2}}) {
    const Sprite scaled = raster::resample(Sprite(source), size);
    ASSERT_EQ(scaled.size(), size);
    int wrong = 0;
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) wrong += scaled.pixelAt(x, y) != 0xFF336699;
    }
    EXPECT_EQ(wrong, 0) << size.width << " x " << size.height;
  }
}

TEST(Raster, ScalingOnlyTheHeightKeepsEachColumnApart) {
  // Columns of four colours, one of them transparent: scaled down a row or up a few, each
  // column keeps its colour (blended only with itself) and the transparent one stays empty.
  const std::uint32_t columns[] = {0xFF102030, 0x80402010, 0, 0xFFF0E0D0};
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 6; ++y) pixels.insert(pixels.end(), std::begin(columns), std::end(columns));
  const Sprite source(bitmapOf(4, 6, pixels));
  for (const int height : {5, 9}) {
    const Sprite scaled = raster::resample(source, {4, height});
    ASSERT_EQ(scaled.size(), (ui::PixelSize{4, height}));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(scaled.pixelAt(x, y), columns[x])
            << "height " << height << " at " << x << "," << y;
      }
    }
  }
}

TEST(Raster, ShrinkingAveragesEverySourcePixel) {
  // Stripes one pixel wide: a filter that only sampled would keep one colour of the two.
  std::vector<std::uint32_t> stripes;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) stripes.push_back(x % 2 ? 0xFFFFFFFF : 0xFF000000);
  }
  const Sprite scaled = raster::resample(Sprite(bitmapOf(8, 8, stripes)), {4, 4});
  for (int x = 1; x < 3; ++x) {  // the edge columns lean to their edge pixel
    // Each target column spans one black and one white source column, so the mean is 127.5. The
    // stripes are grey, so the lowest channel stands for all three.
    const std::uint32_t grey = scaled.pixelAt(x, 2) & 0xFF;
    EXPECT_NEAR(static_cast<int>(grey), 128, 2) << "column " << x;
  }
}

TEST(Raster, ResamplingAtTransparentEdgesLeavesNoDarkFringe) {
  // Opaque red beside transparent black: blended straight, the edge would turn dark red.
  const Sprite scaled = raster::resample(Sprite(bitmapOf(2, 1, {0xFFFF0000, 0x00000000})), {7, 1});
  for (int x = 0; x < 7; ++x) {
    const std::uint32_t pixel = scaled.pixelAt(x, 0);
    const std::uint32_t alpha = pixel >> 24;
    const std::uint32_t red = pixel >> 16 & 0xFF;
    // Red equals alpha in both source pixels, 255 and 255 or 0 and 0, so any weighting of the two
    // keeps them equal.
    EXPECT_EQ(red, alpha) << "x = " << x << ": premultiplied red stays as strong as its cover";
    EXPECT_EQ(pixel & 0xFFFF, 0u) << "x = " << x;
  }
}

TEST(Raster, ResamplingToTheSameSizeSharesThePixels) {
  const Sprite source(bitmapOf(2, 2, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
  EXPECT_TRUE(raster::resample(source, {2, 2}).shared()) << "the same pixels";
  EXPECT_TRUE(raster::resample(source, {0, 3}).empty());
}

}  // namespace

namespace {

TEST(Raster, AScaledSpriteKnowsItsRunsAsAFullScanWould) {
  // A drawing in empty space: an opaque block with soft edges and a hole.
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 3 && x < 13 && y >= 2 && y < 10 && !(x == 8 && y == 5);
      pixels.push_back(inside ? 0xFF402010 : 0);
    }
  }
  const Sprite source(bitmapOf(16, 12, pixels));
  for (const ui::PixelSize size :
       {ui::PixelSize{7, 5}, ui::PixelSize{16, 13}, ui::PixelSize{33, 20}}) {
    const Sprite scaled = raster::resample(source, size);
    // Copying the scaled pixels into a new bitmap gives a second sprite whose runs can come from
    // the pixels alone, to hold against those the scaling produced.
    Bitmap full(size);
    for (int y = 0; y < size.height; ++y) {
      for (int x = 0; x < size.width; ++x) full.row(y)[x] = scaled.pixelAt(x, y);
    }
    const Sprite scanned(full);
    for (int y = 0; y < size.height; ++y) {
      const auto a = scaled.runs(y);
      const auto b = scanned.runs(y);
      // Must stop the test on a mismatch, because the loop below indexes both lists by the length
      // of the first.
      ASSERT_EQ(a.size(), b.size()) << size.width << " x " << size.height << ", row " << y;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start, b[i].start);
        EXPECT_EQ(a[i].length, b[i].length);
        EXPECT_EQ(a[i].opaque, b[i].opaque);
      }
    }
  }
}

}  // namespace

namespace {

TEST(Raster, ScalingAgainReusesMemoryButNeverTheSources) {
  const Sprite source(bitmapOf(4, 2,
                               {0, 0xFF0000FF, 0xFF0000FF, 0,  //
                                0, 0xFF0000FF, 0xFF0000FF, 0}));
  Sprite scaled = raster::resample(source, {4, 2});  // the source itself
  // The sprite handed over for reuse still shares the source's pixels, so writing the larger
  // picture into that memory would spoil the source.
  scaled = raster::resample(source, {8, 4}, std::move(scaled));
  EXPECT_EQ(source.pixelAt(1, 0), 0xFF0000FFu) << "the source is left as it was";
  EXPECT_EQ(source.size(), (ui::PixelSize{4, 2}));
  const std::uint32_t* memory = scaled.pixels(scaled.runs(0)[0]);
  // 6 x 3 is 18 pixels where 8 x 4 was 32, so the memory already held is large enough.
  scaled = raster::resample(source, {6, 3}, std::move(scaled));
  EXPECT_EQ(scaled.pixels(scaled.runs(0)[0]), memory) << "smaller: the same memory";
  // A result made in used memory must match one made from nothing; leftovers of the larger picture
  // would show up here.
  const Sprite fresh = raster::resample(source, {6, 3});
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(scaled.pixelAt(x, y), fresh.pixelAt(x, y)) << x << "," << y;
  }
}

}  // namespace
