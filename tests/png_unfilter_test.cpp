/*
 * Checks the undoing of PNG row filters against libpng as the reference. Known pixels are written
 * by libpng with chosen filters, the image data is cut out of the file and inflated with zlib, and
 * unfilterRgbaRows must turn it back into the same pixels. A second group feeds it small damaged
 * rows by hand and compares the exact refusal.
 */
#include "pictures/png_unfilter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gradients that wrap, and below them a few levels at random: each filter meets sums past 255
// and Paeth's predictor meets ties, which it must break as PNG says.
Bytes samplePixels(int width, int height) {
  Bytes pixels(static_cast<std::size_t>(width) * height * 4);
  // A fixed seed, so that each run sees the same pixels.
  std::uint32_t random = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      for (int c = 0; c < 4; ++c) {
        random = random * 1103515245u + 12345u;
        // The cast keeps the low 8 bits, so the gradient wraps: in row 0, channel 0, x = 7 gives
        // 259, stored as 3. The lower half holds only 0, 50, 100 and 150, which makes equal
        // neighbours common.
        p[c] = y < height / 2 ? static_cast<std::uint8_t>(x * (37 + c) + y * (11 + 5 * c))
                              : static_cast<std::uint8_t>((random >> 16) % 4 * 50);
      }
    }
  }
  return pixels;
}

// `pixels` as an 8-bit RGBA PNG written by libpng with only `filters` allowed.
Bytes encodeWithLibpng(const Bytes& pixels, int width, int height, int filters) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep data, png_size_t size) {
        // libpng hands back the pointer given to png_set_write_fn, here `file`, which grows with
        // each piece written.
        auto& out = *static_cast<Bytes*>(png_get_io_ptr(p));
        out.insert(out.end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Must come before the first row is written. With a single flag the rows use that filter; with
  // several, libpng picks one for each row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * width * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

// The image data of a PNG file inflated: what a browser's decompressor hands the program.
Bytes inflatedImageData(const Bytes& file, std::size_t size) {
  Bytes compressed;
  // Starts past the 8-byte signature. A chunk is length, type, data and checksum, so 12 bytes more
  // than its data: the 13-byte header chunk at 8 puts the next one at 33.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 |
                                 std::uint32_t{file[at + 2]} << 8 | file[at + 3];
    if (std::memcmp(&file[at + 4], "IDAT", 4) == 0) {
      // The image data may be split over several chunks but is one zlib stream, so the pieces are
      // joined before inflating.
      compressed.insert(compressed.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    }
    at += 12 + length;
  }
  Bytes rows(size);
  // Goes in as the room available and comes out as the bytes written, so the two checks below
  // together require exactly `size` bytes.
  uLongf rowsSize = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(rows.data(), &rowsSize, compressed.data(), compressed.size()), Z_OK);
  EXPECT_EQ(rowsSize, size);
  return rows;
}

struct FilterCase {
  const char* name;
  // A mask of libpng's PNG_FILTER_ flags, not the filter number stored in a row.
  int filters;
};

class UnfilterAgainstLibpng : public testing::TestWithParam<FilterCase> {};

TEST_P(UnfilterAgainstLibpng, GivesBackThePixelsLibpngWrote) {
  constexpr int kWidth = 23;
  constexpr int kHeight = 16;
  const Bytes pixels = samplePixels(kWidth, kHeight);
  const Bytes file = encodeWithLibpng(pixels, kWidth, kHeight, GetParam().filters);
  // Each row is one filter byte and 23 x 4 bytes of pixels: 93 x 16 = 1488 in all.
  Bytes rows = inflatedImageData(file, (kWidth * 4 + 1) * kHeight);

  // Works in place, and an empty string means success.
  ASSERT_EQ(pictures::unfilterRgbaRows(rows, kWidth, kHeight), "");
  for (int y = 0; y < kHeight; ++y) {
    // The filter byte keeps its place before each row, so the pixels begin one byte in.
    const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * (kWidth * 4 + 1) + 1;
    ASSERT_EQ(
        std::memcmp(row, pixels.data() + static_cast<std::size_t>(y) * kWidth * 4, kWidth * 4), 0)
        << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachFilter, UnfilterAgainstLibpng,
    testing::Values(FilterCase{"None", PNG_FILTER_NONE}, FilterCase{"Sub", PNG_FILTER_SUB},
                    FilterCase{"Up", PNG_FILTER_UP}, FilterCase{"Average", PNG_FILTER_AVG},
                    FilterCase{"Paeth", PNG_FILTER_PAETH}, FilterCase{"Mixed", PNG_ALL_FILTERS}),
    [](const auto& param) { return std::string(param.param.name); });

struct DamagedCase {
  const char* name;
  Bytes rows;
  int width;
  int height;
  std::string why;
};

class UnfilterRefuses : public testing::TestWithParam<DamagedCase> {};

TEST_P(UnfilterRefuses, SaysWhy) {
  // A copy, because the function rewrites the rows it is given and the parameter is const.
  Bytes rows = GetParam().rows;
  EXPECT_EQ(pictures::unfilterRgbaRows(rows, GetParam().width, GetParam().height), GetParam().why);
}

// At width 1 a row takes 5 bytes. The first case has the right 10 bytes, so only the filter 5 in
// its second row, counted as row 1, can be refused; the next two hold 8 bytes instead of 10 and 6
// instead of 5.
INSTANTIATE_TEST_SUITE_P(
    Damaged, UnfilterRefuses,
    testing::Values(DamagedCase{"UnknownFilter",
                                {0, 1, 2, 3, 4, 5, 9, 9, 9, 9},
                                1,
                                2,
                                "damaged: row 1 has no filter 5"},
                    DamagedCase{"ShortData",
                                {0, 1, 2, 3, 4, 0, 1, 2},
                                1,
                                2,
                                "damaged: its image data is not as long as its size says"},
                    DamagedCase{"LongData",
                                {0, 1, 2, 3, 4, 0},
                                1,
                                1,
                                "damaged: its image data is not as long as its size says"},
                    DamagedCase{"NoPixels", {}, 0, 0, "damaged: it has no pixels"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
