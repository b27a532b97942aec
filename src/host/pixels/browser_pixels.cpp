// Window pixels for the browser (emscripten): the page's canvas.
// Implements: pixels in the program's memory at the canvas's backing-store size, copied onto
// the canvas with putImageData one painted area at a time.
// Does not: use WebGL or any GPU path; shrink its memory when the page shrinks.

#include "host/pixels/browser_pixels.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace host {
namespace {

// Copies one area of the pixels onto the page's canvas. The pixels are R, G, B, A bytes, as
// ImageData wants them; the view over the program's memory is made anew each time, since that
// memory may have grown (and moved) since the last call.
EM_JS(void, putPixelsOnCanvas,
      (const std::uint32_t* pixels, int width, int height, int left, int top, int areaWidth,
       int areaHeight),
      {
        const canvas = Module["canvas"];
        // The page's loader made the context, with the options it needs.
        if (!canvas.pulleyContext) canvas.pulleyContext = canvas.getContext("2d");
        const image = new ImageData(
            new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
        canvas.pulleyContext.putImageData(image, 0, 0, left, top, areaWidth, areaHeight);
      });

}  // namespace

std::optional<WindowPixels::Frame> BrowserPixels::acquire() {
  int width = 0;
  int height = 0;
  if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
      width <= 0 || height <= 0) {
    return std::nullopt;
  }
  const ui::PixelSize size{width, height};
  if (size != size_) {
    // The memory is kept when the page shrinks: handing out fresh memory costs more than it saves.
    const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (needed > capacity_) {
      pixels_.reset(static_cast<std::uint32_t*>(std::malloc(needed * sizeof(std::uint32_t))));
      capacity_ = pixels_ ? needed : 0;
      if (!pixels_) {
        size_.reset();
        return std::nullopt;
      }
    }
    size_ = size;
    fresh_ = true;
  }
  return Frame{{pixels_.get(), width, height, width}, raster::ChannelOrder::Abgr, fresh_};
}

void BrowserPixels::present(std::span<const ui::PixelRect> areas) {
  if (!size_) return;
  for (const ui::PixelRect& area : areas) {
    const ui::PixelRect shown = ui::intersection(area, {0, 0, size_->width, size_->height});
    if (shown.empty()) continue;
    putPixelsOnCanvas(pixels_.get(), size_->width, size_->height, shown.left, shown.top,
                      shown.width, shown.height);
  }
  fresh_ = false;
}

}  // namespace host
