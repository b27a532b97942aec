// Pictures for the browser (emscripten): PNG files the page fetches and inflates.
// Implements: asking the page for a picture by its path, starting its fetch when it has none;
// undoing its inflated rows' filters (where the browser's own decoder is not exact) and
// premultiplying them into a sprite, a row at a time; the desktop's limits on a picture's size.
// Does not: decode or inflate (the browser does), or check the file's chunks as the desktop's
// decoder does.

#include "host/browser/browser_pictures.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "pictures/picture_file.h"
#include "pictures/png_unfilter.h"
#include "raster/sprite.h"

namespace host {
namespace {

// Left as written: clang-format would split JavaScript's arrows.
// clang-format off

// The state of the picture at `path` in the page's keeping (Module.pulleyPictures, set up by
// the loader): 1 in hand, its width, height and whether each row starts with its PNG filter
// byte in `size`, and then held for copyNextRow; 0 pending; -1 failed, why in `why` (UTF-8,
// cut to `whySize`).
EM_JS(int, askPicture, (const char* path, int* size, char* why, int whySize), {
  const pictures = Module["pulleyPictures"];
  const picture = pictures.ask(UTF8ToString(path));
  if (picture.error) {
    stringToUTF8(picture.error, why, whySize);
    return -1;
  }
  if (!picture.chunks) return 0;
  HEAP32[size >> 2] = picture.width;
  HEAP32[(size >> 2) + 1] = picture.height;
  HEAP32[(size >> 2) + 2] = picture.filtered ? 1 : 0;
  pictures.held = {chunks: picture.chunks, chunk: 0, at: 0};
  return 1;
});

EM_JS(int, startTakingPictures, (), { return Module["pulleyPictures"].start(); });

// Copies the held picture's next `size` bytes (a row, with its filter byte if it has one) to
// `into`; size 0 lets the picture go.
EM_JS(void, copyNextRow, (std::uint8_t* into, int size), {
  const pictures = Module["pulleyPictures"];
  const held = pictures.held;
  if (!size) pictures.held = null;
  while (size > 0) {
    const chunk = held.chunks[held.chunk];
    const part = chunk.subarray(held.at, held.at + size);
    HEAPU8.set(part, into);
    into += part.length;
    size -= part.length;
    held.at += part.length;
    if (held.at === chunk.length) {
      held.chunk++;
      held.at = 0;
    }
  }
});

// clang-format on

// Rows copied from the page in one call where they need no unfiltering: calls into the page
// are slow, and a band of rows is still small memory, used again for each band.
constexpr int kRowsAtATime = 16;

bool withinLimits(int width, int height) {
  return width > 0 && height > 0 &&
         std::uint64_t(width) * std::uint64_t(height) * 4 <= pictures::kMaxPictureBytes &&
         width <= int(pictures::kMaxPictureSide) && height <= int(pictures::kMaxPictureSide);
}

}  // namespace

bool BrowserPictures::start() {
  return startTakingPictures() != 0;
}

pictures::DecodedPicture BrowserPictures::decode(const std::string& path,
                                                 raster::ChannelOrder order) {
  int size[3] = {0, 0, 0};
  char why[200] = "";
  const int state = askPicture(path.c_str(), size, why, sizeof why);
  if (state < 0) return {{}, why, false};
  if (state == 0) return {{}, {}, true};
  const int width = size[0];
  const int height = size[1];
  const bool filtered = size[2] != 0;
  struct Release {
    ~Release() { copyNextRow(nullptr, 0); }
  } release;
  // R, G, B, A bytes are 0xAABBGGRR pixels: the canvas's order, the only one the page paints.
  if (order != raster::ChannelOrder::Abgr) return {{}, "the page's pixels are R, G, B, A", false};
  if (!withinLimits(width, height)) return {{}, "refused: its size is over the limits", false};

  // A row at a time into memory used again for each, beside the row above that its filter
  // reads: the picture is never copied whole, since fresh memory is slow to touch the first
  // time. Rows the browser decoded have no filter to undo and go straight to the sprite.
  const std::size_t pixelBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t rowBytes = pixelBytes + (filtered ? 1 : 0);
  std::vector<std::uint8_t> rows(filtered ? 2 * rowBytes : 0);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                     (filtered ? 1 : kRowsAtATime));
  bool damaged = false;
  raster::Sprite sprite = raster::Sprite::fromStraightRows({width, height}, [&](int y) {
    if (!filtered) {
      const int inBand = y % kRowsAtATime;
      if (inBand == 0) {
        const int rowsNow = std::min(kRowsAtATime, height - y);
        copyNextRow(reinterpret_cast<std::uint8_t*>(pixels.data()),
                    static_cast<int>(pixelBytes) * rowsNow);
      }
      return static_cast<const std::uint32_t*>(pixels.data() + inBand * width);
    }
    const std::span<std::uint8_t> row(rows.data() + (y % 2) * rowBytes, rowBytes);
    const std::uint8_t* above = y ? rows.data() + ((y + 1) % 2) * rowBytes + 1 : nullptr;
    copyNextRow(row.data(), static_cast<int>(rowBytes));
    if (!pictures::unfilterRgbaRow(row, above)) damaged = true;
    std::memcpy(pixels.data(), row.data() + 1, pixelBytes);
    return static_cast<const std::uint32_t*>(pixels.data());
  });
  if (damaged) return {{}, "damaged: a row has a filter PNG does not have", false};
  return {std::move(sprite), {}, false};
}

}  // namespace host
