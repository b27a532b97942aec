#pragma once

#include <cstdint>

#include "ui/geometry.h"
#include "ui/shell.h"

namespace ui {

// A picture the host has decoded; the number means something only to the host that made it.
using ImageId = std::uint32_t;

// Where a frame is painted, in logical pixels. The host turns these calls into device pixels.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fill(Rect area, Color color) = 0;
  // Stretches the whole image to fill `area` exactly.
  virtual void drawImage(ImageId image, Rect area) = 0;
};

}  // namespace ui
