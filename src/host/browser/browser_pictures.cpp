// Pictures for the browser (emscripten): PNG files the page fetches and decodes or inflates.
// Implements: asking the page for a picture by its path, starting its fetch when it has none;
// making a picture's sprite of its rows as the page hands them over, premultiplied, undoing
// their filters where the browser's own decoder is not exact and the page inflated them; the
// desktop's limits on a picture's size.
// Does not: decode or inflate (the browser does), or check the file's chunks as the desktop's
// decoder does.

#include "host/browser/browser_pictures.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "pictures/picture_file.h"
#include "pictures/png_unfilter.h"

namespace host {
namespace {

// Left as written: clang-format would split JavaScript's arrows.
// clang-format off

// The state of the picture at `path` in the page's keeping (Module.pulleyPictures, set up by
// the loader): 1 handed over, its width and height in `size`; 0 pending; -1 failed, why in `why`
// (UTF-8, cut to `whySize`). Either way, the number it was handed over by follows in `size`, or
// 0.
EM_JS(int, askPicture, (const char* path, int* size, char* why, int whySize), {
  const picture = Module["pulleyPictures"].ask(UTF8ToString(path));
  HEAP32[size >> 2] = picture.width || 0;
  HEAP32[(size >> 2) + 1] = picture.height || 0;
  HEAP32[(size >> 2) + 2] = picture.number || 0;
  if (picture.error) {
    stringToUTF8(picture.error, why, whySize);
    return -1;
  }
  return picture.width === undefined ? 0 : 1;
});

// The page writes the pictures' rows into the program's memory, whose bytes it reads through
// the first function (HEAPU8 is made anew as the memory grows), and hands them over through the
// program's pulleyPicture functions (browser_host.cpp).
EM_JS(int, startTakingPictures, (), {
  return Module["pulleyPictures"].start(() => HEAPU8, {
    begin: _pulleyPictureBegin, band: _pulleyPictureBand, take: _pulleyPictureTake,
    arrived: _pulleyPicturesArrived});
});

// clang-format on

bool withinLimits(int width, int height) {
  return width > 0 && height > 0 &&
         std::uint64_t(width) * std::uint64_t(height) * 4 <= pictures::kMaxPictureBytes &&
         width <= int(pictures::kMaxPictureSide) && height <= int(pictures::kMaxPictureSide);
}

}  // namespace

bool BrowserPictures::start() {
  return startTakingPictures() != 0;
}

int BrowserPictures::begin(int width, int height, bool filtered) {
  if (!withinLimits(width, height)) return 0;
  const std::size_t pixels = static_cast<std::size_t>(width);
  const std::size_t area = pixels * static_cast<std::size_t>(height);
  // Room for every pixel is only address space until written: no store grows in steps.
  Arriving& picture = *arriving_.emplace_back(std::make_unique<Arriving>(
      Arriving{.number = ++numbered_,
               .sprite = raster::Sprite::Builder({width, height}, {}, area, area / 2),
               .width = width,
               .height = height,
               .filtered = filtered}));
  picture.rows.resize(filtered ? 2 * (pixels + 1) : 0);
  picture.pixels.resize(pixels);
  return picture.number;
}

BrowserPictures::Arriving* BrowserPictures::arriving(int number) {
  for (const std::unique_ptr<Arriving>& picture : arriving_) {
    if (picture->number == number) return picture.get();
  }
  return nullptr;
}

std::uint8_t* BrowserPictures::band(int number, int bytes) {
  Arriving* picture = arriving(number);
  if (!picture || bytes <= 0) return nullptr;
  picture->band.resize((static_cast<std::size_t>(bytes) + 3) / 4);
  return reinterpret_cast<std::uint8_t*>(picture->band.data());
}

void BrowserPictures::take(int number, int bytes) {
  Arriving* found = arriving(number);
  if (!found) return;
  Arriving& picture = *found;
  const std::size_t pixelBytes = picture.pixels.size() * 4;
  const std::size_t rowBytes = pixelBytes + (picture.filtered ? 1 : 0);
  auto* const rows = reinterpret_cast<std::uint8_t*>(picture.rows.data());
  const auto* from = reinterpret_cast<const std::uint8_t*>(picture.band.data());
  std::size_t left =
      std::min(static_cast<std::size_t>(std::max(bytes, 0)), picture.band.size() * 4);
  while (left > 0 && picture.rowsTaken < picture.height) {
    // Rows without filters are gathered straight into the pixels.
    std::uint8_t* const row = picture.filtered
                                  ? rows + (picture.rowsTaken % 2) * rowBytes
                                  : reinterpret_cast<std::uint8_t*>(picture.pixels.data());
    const std::size_t part = std::min(left, rowBytes - picture.gathered);
    std::memcpy(row + picture.gathered, from, part);
    picture.gathered += part;
    from += part;
    left -= part;
    if (picture.gathered < rowBytes) break;
    picture.gathered = 0;
    if (picture.filtered) {
      const std::uint8_t* above =
          picture.rowsTaken ? rows + ((picture.rowsTaken + 1) % 2) * rowBytes + 1 : nullptr;
      if (!pictures::unfilterRgbaRow(std::span(row, rowBytes), above)) picture.damaged = true;
      std::memcpy(picture.pixels.data(), row + 1, pixelBytes);
    }
    picture.sprite.addStraightRow(picture.pixels.data(), picture.width);
    ++picture.rowsTaken;
  }
  if (picture.rowsTaken < picture.height || !picture.finished.empty()) return;
  picture.finished = std::move(picture.sprite).finish();
}

pictures::DecodedPicture BrowserPictures::decode(const std::string& path,
                                                 raster::ChannelOrder order) {
  int size[3] = {0, 0, 0};
  char why[200] = "";
  const int state = askPicture(path.c_str(), size, why, sizeof why);
  // What the page handed over is the program's now, taken here once whatever becomes of it.
  raster::Sprite sprite;
  bool whole = false;
  bool damaged = false;
  if (Arriving* picture = size[2] ? arriving(size[2]) : nullptr) {
    whole = picture->rowsTaken == picture->height;
    damaged = picture->damaged;
    sprite = std::move(picture->finished);
    std::erase_if(arriving_, [&](const auto& each) { return each->number == size[2]; });
  }
  if (state < 0) return {{}, why, false};
  if (state == 0) return {{}, {}, true};
  // R, G, B, A bytes are 0xAABBGGRR pixels: the canvas's order, the only one the page paints.
  if (order != raster::ChannelOrder::Abgr) return {{}, "the page's pixels are R, G, B, A", false};
  if (!withinLimits(size[0], size[1])) return {{}, "refused: its size is over the limits", false};
  if (damaged) return {{}, "damaged: a row has a filter PNG does not have", false};
  if (!whole) return {{}, "damaged: the image data is short", false};
  return {std::move(sprite), {}, false};
}

}  // namespace host
