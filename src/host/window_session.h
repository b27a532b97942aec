#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "host/key_actions.h"
#include "host/pixels/window_pixels.h"
#include "pictures/picture_store.h"
#include "ui/shell.h"
#include "ui/tree.h"

// SDL's types pass through here by reference only.
struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

namespace host {

// One window of the application: its tree, its pictures and its pixels, fed with SDL's events
// and drawn when the platform's main loop says (desktop_host.cpp, browser_host.cpp).
class WindowSession {
 public:
  WindowSession(SDL_Window& window, WindowPixels& pixels, raster::ChannelOrder order,
                ui::Shell shell, std::ostream& reports);
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Input and quit requests, as they come out of the queue.
  void handle(const SDL_Event& event);
  // A change of the window itself (its size, being shown, uncovered or minimised); called as
  // soon as SDL sees it, which may be before it reaches the queue.
  void windowChanged(const SDL_WindowEvent& event);

  // Does what `action` asks of the page: activation, keyboard focus (round the page's targets)
  // and the blank screen; other actions (full screen) are the loop's. Returns whether it acted.
  bool act(KeyAction action);
  Blank blank() const { return blank_; }

  // What assistive technology is told of the page (ui::Tree's items, in logical pixels), and
  // what it asks of it.
  const std::vector<ui::AccessibleItem>& accessibleItems() const { return tree_.accessibleItems(); }
  std::string_view pageDescription() const { return tree_.pageDescription(); }
  ui::AccessibilityNews takeAccessibilityNews() { return tree_.takeAccessibilityNews(); }
  void setFocus(std::optional<std::size_t> item, bool showRing) { tree_.setFocus(item, showRing); }
  void activateItem(std::size_t item) { tree_.activateItem(item); }
  void setSystemFocusColors(std::optional<ui::FocusColors> colors) {
    tree_.setSystemFocusColors(colors);
  }

  // SDL's window units per logical pixel: what turns the items' boxes into the window's.
  double windowScale() const { return scale_; }

  bool quitRequested() const { return quit_; }
  // When the next frame is wanted (ui::Tree::nextFrameAt; at once when the window must be
  // shown again); never while nothing changes or the window cannot be drawn.
  std::optional<ui::Seconds> nextFrameAt() const;
  bool wantsFrame() const { return nextFrameAt().has_value(); }

  // Paints what changed at `now` and shows it.
  void drawFrame(ui::Seconds now);
  // Shows the whole window again, as when it has just been put on the screen.
  void showAll();

 private:
  void readMetrics();

  SDL_Window& window_;
  WindowPixels& pixels_;
  pictures::PictureStore pictures_;
  ui::Tree tree_;
  double scale_ = 1;
  Blank blank_ = Blank::None;
  bool minimized_ = false;
  bool quit_ = false;
  bool drawing_ = false;
  bool showAll_ = false;
};

}  // namespace host
