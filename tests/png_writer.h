#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// A tiny PNG writer for tests and fuzz seeds: any colour type, bit depth and Adam7 interlacing,
// with the image data in stored (uncompressed) deflate blocks, so it needs neither zlib nor an
// image tool and every byte of its output is predictable.

namespace testing_support {

using Bytes = std::vector<unsigned char>;

enum PngColor : std::uint8_t {
  kGrey = 0,
  kRgb = 2,
  kPalette = 3,
  kGreyAlpha = 4,
  kRgba = 6,
};

struct PngImage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint8_t bitDepth = 8;
  PngColor color = kRgba;
  bool interlaced = false;
  // Row-major samples, channelsOf(color) per pixel, each below 2^bitDepth.
  std::vector<std::uint16_t> samples;
  Bytes palette;       // PLTE: RGB triples
  Bytes transparency;  // tRNS: one alpha per palette entry
};

inline int channelsOf(PngColor color) {
  switch (color) {
    case kGrey:
    case kPalette:
      return 1;
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
  }
  return 1;
}

inline std::uint32_t pngCrc(std::span<const unsigned char> bytes, std::uint32_t crc = 0) {
  crc = ~crc;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

namespace png_detail {

inline void putBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
}

inline void putChunk(Bytes& out, std::string_view type, const Bytes& data) {
  putBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putBigEndian(out, pngCrc(std::span(out).subspan(typeAt)));
}

// Serialises one row of pixels, each given by its index into image.samples, after a
// filter-type byte of 0 (none).
inline void putRow(Bytes& out, const PngImage& image, const std::vector<std::size_t>& pixels) {
  out.push_back(0);
  const int channels = channelsOf(image.color);
  int bitsUsed = 0;
  for (std::size_t pixel : pixels) {
    for (int c = 0; c < channels; ++c) {
      const std::uint16_t sample = image.samples[pixel * channels + c];
      if (image.bitDepth == 16) {
        out.push_back(static_cast<unsigned char>(sample >> 8));
        out.push_back(static_cast<unsigned char>(sample));
      } else if (image.bitDepth == 8) {
        out.push_back(static_cast<unsigned char>(sample));
      } else {
        if (bitsUsed == 0) out.push_back(0);
        bitsUsed += image.bitDepth;
        out.back() = static_cast<unsigned char>(out.back() | sample << (8 - bitsUsed));
        bitsUsed %= 8;
      }
    }
  }
}

// The filtered scanlines: one image, or the seven Adam7 passes one after another.
inline Bytes scanlines(const PngImage& image) {
  struct Pass {
    std::uint32_t x0, y0, dx, dy;
  };
  constexpr std::array<Pass, 7> kAdam7{{{0, 0, 8, 8},
                                        {4, 0, 8, 8},
                                        {0, 4, 4, 8},
                                        {2, 0, 4, 4},
                                        {0, 2, 2, 4},
                                        {1, 0, 2, 2},
                                        {0, 1, 1, 2}}};
  const Pass whole{0, 0, 1, 1};
  const std::span<const Pass> passes =
      image.interlaced ? std::span<const Pass>(kAdam7) : std::span<const Pass>(&whole, 1);
  Bytes out;
  for (const Pass& pass : passes) {
    for (std::uint32_t y = pass.y0; y < image.height; y += pass.dy) {
      std::vector<std::size_t> row;
      for (std::uint32_t x = pass.x0; x < image.width; x += pass.dx) {
        row.push_back(std::size_t{y} * image.width + x);
      }
      if (!row.empty()) putRow(out, image, row);
    }
  }
  return out;
}

// A zlib stream of stored deflate blocks.
inline Bytes storedZlib(const Bytes& data) {
  Bytes out{0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t length = std::min<std::size_t>(data.size() - at, 65535);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);
    const auto n = static_cast<std::uint16_t>(length);
    for (std::uint16_t half : {n, static_cast<std::uint16_t>(~n)}) {
      out.push_back(static_cast<unsigned char>(half));
      out.push_back(static_cast<unsigned char>(half >> 8));
    }
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < data.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  putBigEndian(out, b << 16 | a);
  return out;
}

}  // namespace png_detail

// The PNG signature and an IHDR chunk declaring `image`'s header fields.
inline Bytes pngHeader(const PngImage& image) {
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  png_detail::putBigEndian(header, image.width);
  png_detail::putBigEndian(header, image.height);
  header.insert(header.end(), {image.bitDepth, image.color, 0, 0,
                               static_cast<unsigned char>(image.interlaced ? 1 : 0)});
  png_detail::putChunk(out, "IHDR", header);
  return out;
}

inline Bytes writePng(const PngImage& image) {
  Bytes out = pngHeader(image);
  if (!image.palette.empty()) png_detail::putChunk(out, "PLTE", image.palette);
  if (!image.transparency.empty()) png_detail::putChunk(out, "tRNS", image.transparency);
  png_detail::putChunk(out, "IDAT", png_detail::storedZlib(png_detail::scanlines(image)));
  png_detail::putChunk(out, "IEND", {});
  return out;
}

}  // namespace testing_support
