// Pictures for the browser (emscripten): the page's decoded pixels.
// Implements: asking the page for a picture by its path, starting its fetch when it has none;
// copying its premultiplied RGBA pixels into the program's memory.
// Does not: decode PNG itself, or check the file as the desktop does (the browser's decoder
// refuses what it cannot read; a picture larger than the desktop's limit is still refused).

#include "host/browser/browser_pictures.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pictures/picture_file.h"
#include "raster/bitmap.h"

namespace host {
namespace {

// Left as written: clang-format would split JavaScript's arrows.
// clang-format off

// The state of the picture at `path` in the page's keeping (Module.pulleyPictures, set up by
// the loader): 1 decoded, its size in `size`; 0 pending; -1 failed, why in `why` (UTF-8, cut to
// `whySize`).
EM_JS(int, askPicture, (const char* path, int* size, char* why, int whySize), {
  const picture = Module["pulleyPictures"].ask(UTF8ToString(path));
  if (picture.error) {
    stringToUTF8(picture.error, why, whySize);
    return -1;
  }
  if (!picture.pixels) return 0;
  HEAP32[size >> 2] = picture.pixels.width;
  HEAP32[(size >> 2) + 1] = picture.pixels.height;
  return 1;
});

// Copies the decoded picture's pixels (R, G, B, A bytes, premultiplied) to `into` and lets the
// page forget them: asked for again, it fetches the file again.
EM_JS(void, takePicture, (const char* path, std::uint32_t* into), {
  HEAPU8.set(Module["pulleyPictures"].take(UTF8ToString(path)).data, into);
});

// clang-format on

}  // namespace

pictures::DecodedPicture BrowserPictures::decode(const std::string& path,
                                                 raster::ChannelOrder order) {
  int size[2] = {0, 0};
  char why[200] = "";
  const int state = askPicture(path.c_str(), size, why, sizeof why);
  if (state < 0) return {{}, why, false};
  if (state == 0) return {{}, {}, true};
  const int width = size[0];
  const int height = size[1];
  // R, G, B, A bytes are 0xAABBGGRR pixels: the canvas's order, the only one the page paints.
  if (order != raster::ChannelOrder::Abgr) return {{}, "the page's pixels are R, G, B, A", false};
  if (width <= 0 || height <= 0 ||
      std::uint64_t(width) * std::uint64_t(height) * 4 > pictures::kMaxPictureBytes ||
      width > int(pictures::kMaxPictureSide) || height > int(pictures::kMaxPictureSide)) {
    return {{}, "refused: its size is over the limits", false};
  }
  raster::Bitmap bitmap({width, height});
  takePicture(path.c_str(), bitmap.row(0));
  return {raster::Sprite(bitmap), {}, false};
}

}  // namespace host
