#pragma once

#include <cstdint>
#include <vector>

#include "ui/canvas.h"

namespace ui {

// A canvas that keeps what is painted on it, to paint it again on other canvases: a host that
// paints a frame a band of rows at a time records it once and plays it back for each band.
class CanvasRecording final : public Canvas {
 public:
  void fill(PixelRect area, Color color) override;
  void drawImage(ImageId image, PixelRect box, PixelRect clip) override;

  // Paints everything recorded on `canvas` in the order it came, only inside `clip`.
  void playBack(Canvas& canvas, PixelRect clip) const;
  // Forgets it all, keeping the room for the next frame.
  void clear() { steps_.clear(); }

 private:
  struct Step {
    bool isImage = false;
    ImageId image = 0;
    Color color = 0;
    PixelRect box;   // filled, or where the image is stretched to
    PixelRect clip;  // of an image
  };
  std::vector<Step> steps_;
};

}  // namespace ui
