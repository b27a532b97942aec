// Writes the fuzzer's seed pictures into the folder given: small PNGs of every colour type,
// depth and layout the loader must handle, made by the tests' own PNG writer.

#include <cstdio>
#include <fstream>
#include <string>

#include "png_writer.h"

using namespace testing_support;

namespace {

// Fills a picture with samples computed from their index alone, so each run yields the same ones.
PngImage patterned(std::uint32_t width, std::uint32_t height, std::uint8_t depth, PngColor color,
                   bool interlaced = false) {
  PngImage image{width, height, depth, color, interlaced, {}, {}, {}};
  const std::uint32_t top = depth == 16 ? 65535 : (1u << depth) - 1;
  const auto count = static_cast<std::uint32_t>(width * height * channelsOf(color));
  for (std::uint32_t i = 0; i < count; ++i) {
    // The product wraps at 32 bits before the shift, and the remainder keeps samples within the
    // depth: at depth 8 the first three are 0, 243 and 230.
    image.samples.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) % (top + 1)));
  }
  return image;
}

// `entries` must not be zero, as it divides below, and `transparency` may be shorter than the
// palette: PNG treats the entries left over as opaque.
PngImage withPalette(PngImage image, unsigned entries, Bytes transparency) {
  for (unsigned i = 0; i < entries * 3; ++i)
    image.palette.push_back(static_cast<unsigned char>(i * 29));
  // Samples become palette indices, so each must name an existing entry: 243 with 5 entries
  // becomes 3.
  for (std::uint16_t& sample : image.samples) sample = static_cast<std::uint16_t>(sample % entries);
  image.transparency = std::move(transparency);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds FOLDER\n");
    return 2;
  }
  const struct {
    const char* name;
    PngImage image;
  } seeds[] = {
      {"rgba", patterned(12, 7, 8, kRgba)},
      {"rgb16", patterned(5, 6, 16, kRgb)},
      {"grey1", patterned(17, 3, 1, kGrey)},
      {"grey-alpha16", patterned(4, 4, 16, kGreyAlpha)},
      {"palette-alpha", withPalette(patterned(9, 9, 8, kPalette), 5, {0, 90, 255})},
      {"palette2-interlaced", withPalette(patterned(13, 11, 2, kPalette, true), 4, {})},
      {"rgba-interlaced", patterned(9, 10, 8, kRgba, true)},
      {"one-pixel", patterned(1, 1, 8, kRgba)},
  };
  for (const auto& seed : seeds) {
    const Bytes png = writePng(seed.image);
    // The folder must exist, as ofstream creates only the file; binary mode keeps newline bytes
    // from being translated.
    std::ofstream out(std::string(argv[1]) + "/" + seed.name + ".png", std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // A failed open shows up here as well, because the stream stays in its failed state through
    // the write.
    if (!out) return 1;
  }
  return 0;
}
