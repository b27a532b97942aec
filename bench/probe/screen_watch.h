#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

// The probe's view of an X server: what gets drawn on the screen, what a point of it shows,
// and synthetic input. Everything is read back from the server, never taken from the program.

namespace probe {

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ScreenWatch {
 public:
  // Connects to the server named by $DISPLAY and starts counting drawing operations on the
  // whole screen and watching for top-level windows being mapped. Throws std::runtime_error
  // when the server or one of the extensions it needs (DAMAGE, XTEST) is missing.
  ScreenWatch();
  ~ScreenWatch();
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  // Handles the server's events, waiting at most until `deadline` for the first one.
  // Returns whether any arrived.
  bool pump(std::chrono::steady_clock::time_point deadline);

  // Drawing operations the server has carried out on the screen so far. One present of a
  // window is one operation (one image put), however much of it changed.
  long drawings() const { return drawings_; }

  // The top-level window mapped last, while it stays mapped.
  const std::optional<WindowBox>& mappedWindow() const { return mapped_; }

  // The colour (0xRRGGBB) shown at a point of the screen.
  std::uint32_t colourAt(int x, int y);

  // A left click at a point of the screen, as if from the real mouse.
  void click(int x, int y);

  // The refresh rate of the screen's display mode, 0 when the server tells none.
  double refreshHz();

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
  long drawings_ = 0;
  std::optional<WindowBox> mapped_;
  unsigned long mappedId_ = 0;
};

}  // namespace probe
