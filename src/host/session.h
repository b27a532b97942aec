#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/key_actions.h"
#include "host/pixels/window_pixels.h"
#include "pictures/picture_store.h"
#include "ui/reports.h"
#include "ui/shell.h"
#include "ui/tree.h"

namespace host {

// One window's page, whatever platform shows it: its tree, its pictures and its pixels, drawn
// when the platform's loop says. No platform calls: each host feeds it input and the window's
// metrics (window_session.h from SDL's events, browser/ from the page's).
class Session {
 public:
  // `pixels` null: the host paints each frame itself, with paintFrame().
  Session(WindowPixels* pixels, raster::ChannelOrder order, pictures::PictureSource& pictures,
          ui::Shell shell, ui::Reports& reports);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The page itself: pointer input, the user's languages, keyboard focus, and what assistive
  // technology is told of the page (ui::Tree's items, in logical pixels) and asks of it.
  ui::Tree& tree() { return tree_; }
  const ui::Tree& tree() const { return tree_; }

  // Does what `action` asks of the page: activation, keyboard focus (round the page's targets)
  // and the blank screen; other actions (full screen) are the loop's. Returns whether it acted.
  bool act(KeyAction action);
  Blank blank() const { return blank_; }

  // The window's size in logical pixels and its device pixels per logical pixel.
  void setMetrics(ui::Size size, double pixelRatio);
  // A window that cannot be seen (minimised) is not drawn.
  void setHidden(bool hidden) { hidden_ = hidden; }
  // The screen lost what the window showed (the pixels still hold it): the next frame shows it
  // all again.
  void showAllLater() { showAll_ = true; }
  // The pictures' source has new ones: the next frame draws them.
  void picturesArrived() { tree_.repaintAll(); }

  // When the next frame is wanted (ui::Tree::nextFrameAt; at once when the window must be
  // shown again); never while nothing changes or the window cannot be drawn.
  std::optional<ui::Seconds> nextFrameAt() const;
  bool wantsFrame() const { return nextFrameAt().has_value(); }

  // Paints what changed at `now` and shows it, on the pixels the session was given.
  void drawFrame(ui::Seconds now);
  // Paints what changed at `now` (everything when `whole`) on `canvas` and returns the areas
  // painted, in device pixels: for a host that shows a frame its own way. `sprites()` are the
  // pictures the canvas paints with.
  const std::vector<ui::PixelRect>& paintFrame(ui::Seconds now, ui::Canvas& canvas, bool whole);
  raster::SpriteSource& sprites() { return pictures_; }
  // Shows the whole window again, as when it has just been put on the screen.
  void showAll();

 private:
  WindowPixels* pixels_;
  pictures::PictureStore pictures_;
  ui::Tree tree_;
  Blank blank_ = Blank::None;
  bool hidden_ = false;
  bool drawing_ = false;
  bool showAll_ = false;
};

}  // namespace host
