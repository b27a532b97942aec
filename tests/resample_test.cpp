// The scaler held to a plain tent filter in double precision, written from what the filter is
// (a tent as wide as one source pixel or one target pixel, whichever is wider, centred on each
// target pixel, the edge pixel standing in past an edge, on premultiplied pixels), on pictures
// whose pixels all differ: a scaler that blurs, shifts, truncates or drops faint pixels
// changes some of them.

#include "raster/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "raster/bitmap.h"
#include "raster/sprite.h"

namespace {

using raster::Bitmap;
using raster::Sprite;

// Premultiplied pixels, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// A premultiplied pixel from its alpha and colours given as fractions of that alpha, so it is
// valid whatever they are.
std::uint32_t covered(int alpha, double red, double green, double blue) {
  const auto part = [&](double fraction) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * alpha));
  };
  return static_cast<std::uint32_t>(alpha) << 24 | part(red) << 16 | part(green) << 8 | part(blue);
}

template <typename PixelAt>
Picture pictureOf(int width, int height, PixelAt pixelAt) {
  Picture picture{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(pixelAt(x, y));
  }
  return picture;
}

struct TestPicture {
  const char* name;
  Picture picture;
};

// Pictures of 12 x 12 pixels: 12 divides into halves, thirds and two thirds.
std::vector<TestPicture> testPictures() {
  constexpr int kSide = 12;
  return {
      {"a checkerboard of single pixels",
       pictureOf(kSide, kSide,
                 [](int x, int y) { return (x + y) % 2 ? 0xFF1E90C8u : 0xFFF0C040u; })},
      {"a line one pixel wide down and a half-covered one across, in empty space",
       pictureOf(kSide, kSide,
                 [](int x, int y) {
                   if (x == 5) return 0xFF203040u;
                   return y == 7 ? covered(128, 1, 0.5, 0.25) : 0u;
                 })},
      {"a gradient of cover and colour",
       pictureOf(kSide, kSide,
                 [](int x, int y) {
                   return covered(255 - 21 * x, y / 11.0, 1 - x / 11.0, (x * y % 7) / 6.0);
                 })},
      {"a half-covered body with a faint rim and gaps",
       pictureOf(kSide, kSide,
                 [](int x, int y) {
                   const bool rim = x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1;
                   if (rim) {
                     // Alpha 1 to 8 round the border, transparent every fifth pixel.
                     const int along = x + y;
                     return along % 5 == 4 ? 0u : covered(1 + along % 8, 1, 0.5, 0);
                   }
                   if (x == 6 && y == 4) return 0u;  // a hole
                   return covered(96 + 8 * ((x + 2 * y) % 5), 0.2, 1, 0.6);
                 })},
  };
}

// How much each source pixel counts towards each target pixel along one axis, `from` source
// pixels scaled to `to`: a tent centred where the target pixel's centre falls in the source,
// its half-width one source pixel or one target pixel, whichever is wider, normalised to 1.
// Positions past an edge count for the edge pixel.
std::vector<std::vector<double>> tentWeights(int from, int to) {
  const double sourcePerTarget = static_cast<double>(from) / to;
  const double halfWidth = std::max(1.0, sourcePerTarget);
  std::vector<std::vector<double>> weights(static_cast<std::size_t>(to),
                                           std::vector<double>(static_cast<std::size_t>(from)));
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * sourcePerTarget - 0.5;
    std::vector<double>& mine = weights[static_cast<std::size_t>(i)];
    double total = 0;
    for (int s = -2 * from - 2; s <= 3 * from + 2; ++s) {
      const double weight = std::max(0.0, 1 - std::abs(s - centre) / halfWidth);
      mine[static_cast<std::size_t>(std::clamp(s, 0, from - 1))] += weight;
      total += weight;
    }
    for (double& weight : mine) weight /= total;
  }
  return weights;
}

// Whether every weight is a whole number of 256ths.
bool inWhole256ths(const std::vector<std::vector<double>>& weights) {
  for (const auto& row : weights) {
    for (const double weight : row) {
      if (weight * 256 != std::floor(weight * 256)) return false;
    }
  }
  return true;
}

using Channels = std::array<double, 4>;  // alpha, red, green, blue

Channels channelsOf(std::uint32_t pixel) {
  return {static_cast<double>(pixel >> 24), static_cast<double>(pixel >> 16 & 0xFF),
          static_cast<double>(pixel >> 8 & 0xFF), static_cast<double>(pixel & 0xFF)};
}

// Halves round up, as adding a half before dropping the fraction does.
double roundHalfUp(double value) {
  return std::floor(value + 0.5);
}

// `picture` scaled to `width` x `height`: each target row first blended down from the source
// rows, each channel rounded to a byte (the scaler keeps that row as pixels), then blended
// across and rounded again.
Picture referenceScale(const Picture& picture, int width, int height) {
  const auto down = tentWeights(picture.height, height);
  const auto across = tentWeights(picture.width, width);
  Picture out{width, height, {}};
  std::vector<Channels> row(static_cast<std::size_t>(picture.width));
  for (int y = 0; y < height; ++y) {
    for (int sx = 0; sx < picture.width; ++sx) {
      Channels sum{};
      for (int sy = 0; sy < picture.height; ++sy) {
        const double weight = down[static_cast<std::size_t>(y)][static_cast<std::size_t>(sy)];
        const Channels pixel = channelsOf(picture.at(sx, sy));
        for (std::size_t c = 0; c < 4; ++c) sum[c] += weight * pixel[c];
      }
      for (double& channel : sum) channel = roundHalfUp(channel);
      row[static_cast<std::size_t>(sx)] = sum;
    }
    for (int x = 0; x < width; ++x) {
      Channels sum{};
      for (int sx = 0; sx < picture.width; ++sx) {
        const double weight = across[static_cast<std::size_t>(x)][static_cast<std::size_t>(sx)];
        for (std::size_t c = 0; c < 4; ++c) sum[c] += weight * row[static_cast<std::size_t>(sx)][c];
      }
      std::uint32_t pixel = 0;
      for (std::size_t c = 0; c < 4; ++c) {
        pixel = pixel << 8 | static_cast<std::uint32_t>(roundHalfUp(sum[c]));
      }
      out.pixels.push_back(pixel);
    }
  }
  return out;
}

Sprite spriteOf(const Picture& picture) {
  Bitmap bitmap({picture.width, picture.height});
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) bitmap.row(y)[x] = picture.at(x, y);
  }
  return Sprite(bitmap);
}

// The pixels of `scaled` further than `tolerance` in any channel from `expected`, the first
// few of them shown.
std::string differences(const Sprite& scaled, const Picture& expected, int tolerance) {
  std::ostringstream out;
  int wrong = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const std::uint32_t actual = scaled.pixelAt(x, y);
      const std::uint32_t want = expected.at(x, y);
      bool off = false;
      for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int b = static_cast<int>(want >> shift & 0xFF);
        off = off || std::abs(a - b) > tolerance;
      }
      if (!off) continue;
      if (++wrong <= 6) {
        out << std::hex << " (" << std::dec << x << "," << y << ") " << std::hex << actual
            << " for " << want << ";";
      }
    }
  }
  if (wrong) out << std::dec << " " << wrong << " pixels off";
  return out.str();
}

TEST(Resample, GivesThePixelsOfATentFilterEnlargingAndShrinking) {
  struct Case {
    const char* name;
    ui::PixelSize size;  // of the 12 x 12 pictures
  };
  const Case cases[] = {
      {"twice the size", {24, 24}},
      {"three times", {36, 36}},
      {"one and a half times", {18, 18}},
      {"four times across, a quarter down", {48, 3}},
      {"half the size", {6, 6}},
      {"a third", {4, 4}},
      {"two thirds", {8, 8}},
      {"twice across, two thirds down", {24, 8}},
      {"half across, three times down", {6, 36}},
      {"only across, one and a half times", {18, 12}},
      {"only across, half", {6, 12}},
      {"only down, twice", {12, 24}},
      {"only down, two thirds", {12, 8}},
      {"a size that is no simple fraction", {17, 7}},
  };
  for (const TestPicture& test : testPictures()) {
    const Sprite source = spriteOf(test.picture);
    for (const Case& c : cases) {
      const Picture expected = referenceScale(test.picture, c.size.width, c.size.height);
      // The scaler's weights are whole 256ths: where the tent's are too, every pixel is the
      // reference's; elsewhere the scaler rounds each weight to a 256th, which the reference's
      // exact weights cannot follow, and a channel may come out one off.
      const bool exact = inWhole256ths(tentWeights(test.picture.width, c.size.width)) &&
                         inWhole256ths(tentWeights(test.picture.height, c.size.height));
      const Sprite scaled = raster::resample(source, c.size);
      ASSERT_EQ(scaled.size(), c.size) << test.name << ", " << c.name;
      EXPECT_EQ(differences(scaled, expected, exact ? 0 : 1), "")
          << test.name << ", " << c.name << (exact ? " (exact)" : " (within 1)");
    }
  }
}

}  // namespace
