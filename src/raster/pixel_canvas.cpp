/*
 * Paints colours and pictures into the target view, with colours premultiplied before they are
 * stored or blended and pictures requested at their box's exact size.
 */
#include "raster/pixel_canvas.h"

namespace raster {

void PixelCanvas::fill(ui::PixelRect area, ui::Color color) {
  const std::uint32_t pixel = toPixel(color, order_);
  if (pixel >> 24 == 0xFF) {
    raster::fill(target_, area, pixel);
    return;
  }
  // A colour that does not cover blends like a picture would.
  area = ui::intersection(area, target_.bounds());
  // Rows use the whole picture's coordinates: in a band with top 64, y = 64 is its first row.
  for (int y = area.top; y < area.bottom(); ++y) {
    std::uint32_t* row = target_.row(y);
    for (int x = area.left; x < area.right(); ++x) row[x] = over(pixel, row[x]);
  }
}

void PixelCanvas::drawImage(ui::ImageId image, ui::PixelRect box, ui::PixelRect clip) {
  if (box.empty()) return;
  if (const Sprite* sprite = sprites_.spriteFor(image, box.size())) {
    draw(target_, *sprite, box.left, box.top, clip);
  }
}

}  // namespace raster
