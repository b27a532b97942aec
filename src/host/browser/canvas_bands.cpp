// The page's canvas (emscripten): frames put on it a band of rows at a time.
// Implements: painting each frame's changed areas band by band, and copying each band onto
// the canvas with putImageData; a whole frame after the canvas changed size (which clears it).
// Does not: use WebGL or any GPU path; shrink its memory when the page shrinks.

#include "host/browser/canvas_bands.h"

#include <emscripten/emscripten.h>

#include "host/browser/band_rows.h"
#include "raster/bands.h"

namespace host {
namespace {

// Left as written: clang-format would space JavaScript's object literals.
// clang-format off

// Copies `width` x `height` pixels of the band at `pixels` (`stride` pixels a row, room for
// `rows` rows) onto the canvas at (left, top). The pixels are R, G, B, A bytes, as ImageData
// wants them. The band's ImageData is kept for the next band, which lies in the same memory:
// one made for each put is garbage that grows the page's heap by megabytes during a glide. It
// is made anew when the band moves or the program's memory grows (which moves all of it).
EM_JS(void, putPixelsOnCanvas,
      (const std::uint32_t* pixels, int stride, int rows, int width, int height, int left,
       int top), {
  const canvas = Module["canvas"];
  // The loader made the context, with the options it needs, and hid the canvas till now.
  canvas.style.visibility = "";
  let band = canvas.pulleyBand;
  if (!band || band.data.buffer !== HEAPU8.buffer || band.data.byteOffset !== pixels ||
      band.width !== stride || band.height !== rows) {
    band = canvas.pulleyBand = new ImageData(
        new Uint8ClampedArray(HEAPU8.buffer, pixels, stride * rows * 4), stride, rows);
  }
  canvas.pulleyContext.putImageData(band, 0, top, left, 0, width, height);
});

// clang-format on

}  // namespace

bool CanvasBands::drawFrame(Session& session, ui::PixelSize size, ui::Seconds now) {
  if (size.width <= 0 || size.height <= 0) return false;
  const bool resized = size != size_;
  size_ = size;
  frame_.clear();
  const std::vector<ui::PixelRect>& painted = session.paintFrame(now, frame_, resized);
  raster::paintInBands(frame_, painted, size.width, kBandRows, raster::ChannelOrder::Abgr,
                       session.sprites(), band_,
                       [&](const raster::PixelView& band, ui::PixelRect part) {
                         putPixelsOnCanvas(band.pixels, band.stride, kBandRows, part.width,
                                           part.height, part.left, part.top);
                       });
  return !painted.empty();
}

void CanvasBands::drawWhole(Session& session, ui::PixelSize size, ui::Seconds now) {
  size_.reset();
  drawFrame(session, size, now);
}

void CanvasBands::layOut(Session& session, ui::Seconds now) {
  frame_.clear();
  session.paintFrame(now, frame_, true);
  frame_.clear();
  size_.reset();
}

}  // namespace host
