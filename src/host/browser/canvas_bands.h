#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/session.h"
#include "ui/canvas_recording.h"

namespace host {

// The page's canvas, painted by the program a band of rows at a time: each frame is recorded,
// then played back band by band into a buffer of a few rows that is copied onto the canvas
// (putImageData). A buffer the canvas's whole size would be memory touched for the first time
// at the first frame, which costs more than painting it.
class CanvasBands {
 public:
  // Paints what `session` has changed at `now` (everything after the canvas changed size) and
  // puts it on the canvas, which has `size` pixels. Nothing while it has none. Returns whether
  // anything was put on the canvas.
  bool drawFrame(Session& session, ui::PixelSize size, ui::Seconds now);
  // As drawFrame, but paints everything: for a canvas cleared meanwhile.
  void drawWhole(Session& session, ui::PixelSize size, ui::Seconds now);
  // Builds and lays out `session`'s page at `now`, asking for its pictures, and puts nothing
  // on the canvas: the next frame paints everything.
  void layOut(Session& session, ui::Seconds now);

 private:
  std::optional<ui::PixelSize> size_;  // of the canvas at the last frame
  ui::CanvasRecording frame_;
  std::vector<std::uint32_t> band_;
};

}  // namespace host
