/*
 * Stores each paint call as a step and replays the steps in order, cutting each to the band asked
 * for.
 */
#include "ui/canvas_recording.h"

namespace ui {

void CanvasRecording::fill(PixelRect area, Color color) {
  // A fill is its own clip, so playBack can cut both kinds of step alike.
  steps_.push_back({false, 0, color, area, area});
}

void CanvasRecording::drawImage(ImageId image, PixelRect box, PixelRect clip) {
  steps_.push_back({true, image, 0, box, clip});
}

void CanvasRecording::playBack(Canvas& canvas, PixelRect clip) const {
  for (const Step& step : steps_) {
    const PixelRect inside = intersection(step.clip, clip);
    if (inside.empty()) continue;
    if (step.isImage) {
      canvas.drawImage(step.image, step.box, inside);
    } else {
      canvas.fill(inside, step.color);
    }
  }
}

}  // namespace ui
