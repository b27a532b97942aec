#pragma once

#include <cstdint>

#include "ui/values/color.h"
#include "ui/values/pixels.h"

namespace ui {

// A picture the host has decoded; the number means something only to the host that made it.
using ImageId = std::uint32_t;

// Where a frame is painted, in device pixels. Nothing is painted outside the areas given.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fill(PixelRect area, Color color) = 0;
  // Stretches the whole image to fill `box` exactly, painting only where `box` meets `clip`.
  virtual void drawImage(ImageId image, PixelRect box, PixelRect clip) = 0;
};

}  // namespace ui
