// Sprites keep only a picture's visible runs, found four pixels at a time: whatever one pixel is
// and wherever it falls in a group of four, or at a row's end, drawing the sprite must give
// exactly what blending every pixel of the row one by one gives.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "pixel_buffer.h"
#include "raster/draw.h"
#include "raster/sprite.h"

namespace {

using raster::Sprite;

// The colour every test pixel has, before its alpha is applied.
constexpr std::uint32_t kColour = 0xC08041;

std::uint32_t channel(std::uint32_t pixel, int shift) {
  return pixel >> shift & 0xFF;
}

// A straight pixel premultiplied, each colour rounded to the nearest.
std::uint32_t premultiplied(std::uint32_t straight) {
  const std::uint32_t alpha = straight >> 24;
  std::uint32_t pixel = alpha << 24;
  for (const int shift : {16, 8, 0}) {
    pixel |= static_cast<std::uint32_t>(std::lround(channel(straight, shift) * alpha / 255.0))
             << shift;
  }
  return pixel;
}

// A premultiplied pixel over another: each channel of what is under kept by the part that the
// pixel leaves uncovered, rounded to the nearest.
std::uint32_t blended(std::uint32_t source, std::uint32_t target) {
  const double keep = (255.0 - (source >> 24)) / 255.0;
  std::uint32_t pixel = 0;
  for (const int shift : {24, 16, 8, 0}) {
    pixel |= (channel(source, shift) +
              static_cast<std::uint32_t>(std::lround(channel(target, shift) * keep)))
             << shift;
  }
  return pixel;
}

// What is under the sprite: opaque, and different at each pixel, so a shifted run shows.
std::uint32_t under(int x) {
  return 0xFF000000u | static_cast<std::uint32_t>(20 + 17 * x) << 16 | 0x6A00u |
         static_cast<std::uint32_t>(200 - 9 * x);
}

// One way a sprite is made from a row, with the row as it is handed over.
struct Maker {
  const char* name;
  bool straight;  // the row's colours are not yet scaled by alpha
  std::function<Sprite(const std::vector<std::uint32_t>&)> make;
};

const Maker kMakers[] = {
    {"premultiplied rows", false,
     [](const std::vector<std::uint32_t>& row) {
       const int width = static_cast<int>(row.size());
       Sprite::Builder builder({width, 1}, Sprite());
       const raster::Span whole{0, width};
       builder.addRow(row.data(), std::span(&whole, 1));
       return std::move(builder).finish();
     }},
    {"straight rows", true,
     [](const std::vector<std::uint32_t>& row) {
       Sprite::Builder builder({static_cast<int>(row.size()), 1}, Sprite());
       builder.addStraightRow(row.data(), static_cast<int>(row.size()));
       return std::move(builder).finish();
     }},
};

// What the rest of the row holds, straight.
struct Surround {
  const char* name;
  std::uint32_t pixel;
  bool straightOnly;  // a clear pixel with colour is only ever straight
};

const Surround kSurrounds[] = {
    {"clear", 0x00000000, false},
    {"clear with colour", 0x00FFFFFF, true},
    {"opaque", 0xFF305070, false},
};

TEST(SpriteRuns, DrawEveryPixelWhereverItFallsInAGroupOfFour) {
  for (const Maker& maker : kMakers) {
    for (const Surround& surround : kSurrounds) {
      if (surround.straightOnly && !maker.straight) continue;
      for (const std::uint32_t alpha : {1u, 127u, 128u, 255u}) {
        // Eleven pixels end in a group of three, twelve in a whole group of four.
        for (const int width : {11, 12}) {
          for (int at = 0; at < width; ++at) {
            std::vector<std::uint32_t> straight(static_cast<std::size_t>(width), surround.pixel);
            straight[static_cast<std::size_t>(at)] = alpha << 24 | kColour;
            std::vector<std::uint32_t> given = straight;
            std::vector<std::uint32_t> expected;
            for (int x = 0; x < width; ++x) {
              const std::uint32_t pixel = premultiplied(straight[static_cast<std::size_t>(x)]);
              if (!maker.straight) given[static_cast<std::size_t>(x)] = pixel;
              expected.push_back(blended(pixel, under(x)));
            }

            const Sprite sprite = maker.make(given);
            testing_support::PixelBuffer target({width, 1}, 0);
            for (int x = 0; x < width; ++x) target.view.row(0)[x] = under(x);
            raster::draw(target.view, sprite, 0, 0, target.view.bounds());
            std::ostringstream where;
            where << maker.name << ", alpha " << alpha << " at " << at << " of " << width << " in "
                  << surround.name;
            EXPECT_EQ(target.pixels, expected) << where.str();
          }
        }
      }
    }
  }
}

}  // namespace
