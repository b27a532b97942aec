#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "window_coverage.h"

// The probe's view of an X server: what gets drawn on the screen, what a point of it shows,
// synthetic input, and the program's window moved and resized as a user would. Everything is
// read back from the server, never taken from the program.

union _XEvent;

namespace probe {

using Clock = std::chrono::steady_clock;

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ScreenWatch {
 public:
  // Connects to the server named by $DISPLAY and starts counting drawing operations on the
  // whole screen and watching top-level windows being mapped and configured. Throws
  // std::runtime_error when the server or one of the extensions it needs (DAMAGE, XTEST) is
  // missing.
  ScreenWatch();
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Handles the server's events, waiting at most until `deadline` for the first one.
  // Returns whether any arrived.
  bool pump(Clock::time_point deadline);
  // Handles the events already read from the server (as while waiting for a reply), without
  // waiting for more.
  void handleQueued();

  // Drawing operations the server has carried out on the screen so far. One present of a
  // window is one operation per rectangle it shows, however much of each changed.
  long drawings() const { return drawings_; }
  // When the probe learnt of the last drawing operation.
  Clock::time_point lastDrawingAt() const { return lastDrawingAt_; }
  // Frames so far: runs of drawing operations that the server carried out within a few
  // milliseconds of each other, as the rectangles of one present are.
  long frames() const { return frames_; }

  // The top-level window mapped last, at its present place and size, while it stays mapped.
  const std::optional<WindowBox>& mappedWindow() const { return mapped_; }
  // Drawing operations counted when that window last changed size (or was mapped).
  long drawingsAtResize() const { return drawingsAtResize_; }
  // Whether drawings since then covered every pixel of it: it shows nothing but what its
  // program drew at its present size.
  bool drawnWholeSinceResize() const { return coverage_.complete(); }

  // Asks the server to serve no other client right after the first drawing operation once
  // the next window is mapped, so what that drawing alone shows can be read. releaseServer()
  // ends that.
  void holdServerAfterFirstDrawing() { holdArmed_ = true; }
  bool serverHeld() const { return held_; }
  // Reads every event the server sent before it was held.
  void syncWhileHeld();
  void releaseServer();
  // Whether the first drawing operation after the window was mapped covered all of it; empty
  // until that drawing has come.
  std::optional<bool> firstDrawingCoveredWindow() const;

  // The colour (0xRRGGBB) shown at a point of the screen.
  std::uint32_t colourAt(int x, int y);
  // The colours of `width` pixels of a row of the screen from (x, y); empty when it cannot
  // be read.
  std::vector<std::uint32_t> rowAt(int x, int y, int width);

  // A left click at a point of the screen, as if from the real mouse.
  void click(int x, int y);

  // Moves and resizes the mapped window (there is no window manager to ask). Returns at once.
  void moveResizeWindow(WindowBox box);
  int screenWidth() const;
  int screenHeight() const;

  // The refresh rate of the screen's display mode, 0 when the server tells none.
  double refreshHz();

 private:
  struct Connection;
  void handle(const _XEvent& event);

  std::unique_ptr<Connection> x_;
  long drawings_ = 0;
  long frames_ = 0;
  unsigned long lastServerTime_ = 0;
  Clock::time_point lastDrawingAt_;
  std::optional<WindowBox> mapped_;
  unsigned long mappedId_ = 0;
  long drawingsAtResize_ = 0;
  bool holdArmed_ = false;
  bool holdPending_ = false;  // armed and the window mapped: hold at the next drawing
  bool held_ = false;
  bool firstDrawingPending_ = false;  // the window is mapped and nothing drawn since
  WindowCoverage coverage_;           // of the window, since it was mapped or resized
  std::optional<bool> firstCovered_;
};

}  // namespace probe
