// PNG decoding with libpng, where it is a system library (desktop Linux).
// Implements: decodePngWithLibpng for every colour type and bit depth, row by row into the
// sprite, so no full-size copy of a picture is made (but for interlaced pictures, whose passes
// cover the whole of it).
// Does not: check sizes or chunks (picture_file.cpp has done that before it is called); load
// any other image format.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <optional>
#include <vector>

#include "pictures/png_decoder.h"

namespace pictures {
namespace {

struct Reader {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
  auto& reader = *static_cast<Reader*>(png_get_io_ptr(png));
  if (count > reader.bytes.size() - reader.at) png_error(png, "truncated");
  std::memcpy(out, reader.bytes.data() + reader.at, count);
  reader.at += count;
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = std::string("cannot decode: ") + message;
  png_longjmp(png, 1);
}

// A warning changes nothing drawn; libpng would print it.
void onWarning(png_structp, png_const_charp) {}

// What a decode builds up. It lives outside the function that libpng may leave with a long
// jump, which runs no destructors: that function keeps nothing of its own that owns memory.
struct Decoding {
  Reader reader;
  std::vector<std::uint32_t> pixels;  // a row at a time, or all rows of an interlaced picture
  std::vector<png_bytep> rows;        // where each row of an interlaced picture goes
  std::optional<raster::Sprite::Builder> sprite;
};

void premultiplyRow(std::uint32_t* row, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x) row[x] = raster::premultiply(row[x]);
}

void readAll(png_structp png, png_infop info, raster::ChannelOrder order, Decoding& decoding) {
  png_set_read_fn(png, &decoding.reader, readBytes);
  // picture_file.cpp checked every chunk's checksum, and they cover the compressed stream too.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  // Everything to 8-bit red, green, blue and alpha, as 32-bit words with alpha on top: palettes,
  // grey, low depths and transparency chunks widened, 16-bit samples cut to their high byte.
  png_set_expand(png);
  png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Bytes B, G, R, A make 0xAARRGGBB on a little-endian machine, which all of ours are.
  if (order == raster::ChannelOrder::Argb) png_set_bgr(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{width} * 4) png_error(png, "unexpected layout");

  const ui::PixelSize size{static_cast<int>(width), static_cast<int>(height)};
  // Room for every pixel is only address space until written: no store grows in steps.
  const std::size_t area = std::size_t{width} * height;
  decoding.sprite.emplace(size, raster::Sprite(), area, area / 2);
  const raster::Span whole{0, size.width};
  if (passes == 1) {
    decoding.pixels.resize(width);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, reinterpret_cast<png_bytep>(decoding.pixels.data()), nullptr);
      premultiplyRow(decoding.pixels.data(), width);
      decoding.sprite->addRow(decoding.pixels.data(), std::span(&whole, 1));
    }
    return;
  }
  // An interlaced picture comes in passes over the whole of it.
  decoding.pixels.resize(std::size_t{width} * height);
  decoding.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    decoding.rows[y] = reinterpret_cast<png_bytep>(decoding.pixels.data() + std::size_t{y} * width);
  }
  png_read_image(png, decoding.rows.data());
  for (png_uint_32 y = 0; y < height; ++y) {
    std::uint32_t* row = decoding.pixels.data() + std::size_t{y} * width;
    premultiplyRow(row, width);
    decoding.sprite->addRow(row, std::span(&whole, 1));
  }
}

}  // namespace

raster::Sprite decodePngWithLibpng(std::span<const unsigned char> png, raster::ChannelOrder order,
                                   std::string& error) {
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
  png_infop info = reader ? png_create_info_struct(reader) : nullptr;
  if (!reader || !info) {
    png_destroy_read_struct(&reader, &info, nullptr);
    error = "cannot decode: out of memory";
    return {};
  }
  Decoding decoding{{png}, {}, {}, {}};
  bool done = false;
  if (setjmp(png_jmpbuf(reader)) == 0) {
    readAll(reader, info, order, decoding);
    done = true;
  }
  png_destroy_read_struct(&reader, &info, nullptr);
  if (!done) return {};
  return std::move(*decoding.sprite).finish();
}

}  // namespace pictures
