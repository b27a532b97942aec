#pragma once

#include "raster/draw.h"
#include "ui/canvas.h"

namespace raster {

// Where a canvas gets each picture, scaled to the size it is drawn at.
class SpriteSource {
 public:
  virtual ~SpriteSource() = default;
  // `image` at exactly `size` pixels, or nothing to draw (a picture that could not be loaded).
  virtual const Sprite* spriteFor(ui::ImageId image, ui::PixelSize size) = 0;
};

// Paints a frame into pixels in memory (a window's surface, a test's buffer).
class PixelCanvas final : public ui::Canvas {
 public:
  PixelCanvas(PixelView target, ChannelOrder order, SpriteSource& sprites)
      : target_(target), order_(order), sprites_(sprites) {}

  void fill(ui::PixelRect area, ui::Color color) override;
  void drawImage(ui::ImageId image, ui::PixelRect box, ui::PixelRect clip) override;

 private:
  PixelView target_;
  ChannelOrder order_;
  SpriteSource& sprites_;
};

}  // namespace raster
