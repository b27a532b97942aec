#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/canvas.h"
#include "ui/component.h"
#include "ui/display_list.h"
#include "ui/images.h"
#include "ui/motion.h"
#include "ui/shell.h"
#include "ui/taps.h"

namespace ui {

// The live side of a shell: owns its page component and, between builds, what must persist
// (each moving child's motion). Each frame rebuilds the page if asked to, matches the new
// description against the previous one, lays it out at the frame's time and paints what looks
// different from the last frame it painted. No platform code: the host feeds it time, metrics
// and pointers and gives it a canvas.
class Tree {
 public:
  Tree(Shell shell, ImageLoader& loader, std::ostream& reports);
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const Shell& shell() const { return shell_; }
  // SDL 2 cannot tell whether the system is set to a light or a dark appearance, so the host
  // reports none and the theme is resolved for a light one.
  const Theme& theme() const { return resolveTheme(shell_, Appearance::Light); }
  // The shell's locale for the languages the host's user prefers, best first.
  void setPreferredLocales(std::vector<Locale> preferred);
  Locale locale() const { return resolveLocale(shell_, preferredLocales_); }

  void setMetrics(const Metrics& metrics);
  const Metrics& metrics() const { return metrics_; }

  // True while a rebuild or repaint is pending or a motion was still under way at the last
  // frame; when false, the host may sleep until the next event.
  bool needsFrame() const { return nextFrameAt().has_value(); }

  // When the next frame is wanted: at once (the time of the last frame) while a rebuild or
  // repaint is pending; while something moves, the moment a moving picture next covers other
  // pixels, or comes to rest; else never, and the host may sleep until the next event. Motions
  // are taken to move steadily towards their targets, as every easing here does.
  std::optional<Seconds> nextFrameAt() const;

  // One frame at time `now`: rebuild if asked, advance motions, lay out, and paint the areas
  // that look different from the last painted frame. Returns those areas, in device pixels
  // (empty when nothing visible changed, as when a motion moved by less than a pixel).
  const std::vector<PixelRect>& frame(Seconds now, Canvas& canvas);

  // The next frame paints the whole page, as when the host lost what it showed.
  void repaintAll();
  // The next frame paints wherever `image` is shown, as when the host has a better copy of it.
  void repaintImage(ImageId image);

  // Pointer input in logical pixels. Only the primary button taps; a tap needs the pointer to
  // go down on a tap target and come up within kTapSlop of where it went down. Its handler runs
  // at pointer-up.
  void pointerDown(PointerId pointer, Point at, Button button = Button::Primary) {
    taps_.pointerDown(pointer, at, button);
  }
  void pointerMove(PointerId pointer, Point at) { taps_.pointerMove(pointer, at); }
  void pointerUp(PointerId pointer, Point at) { taps_.pointerUp(pointer, at); }
  void pointerCancel(PointerId pointer) { taps_.pointerCancel(pointer); }

  // Keyboard activation: does what a tap on the page's first tap target does, first in the
  // order the page lays its targets out (where keyboard focus would start), as the last frame
  // laid them out. Nothing when that frame showed no page or no tap target.
  void activate() { taps_.activateFirst(); }

  // Where the last frame laid out each picture, bottom to top, in logical pixels: also those
  // that could not be loaded and so were not drawn.
  struct LaidOutPicture {
    std::string asset;
    Rect area;
  };
  const std::vector<LaidOutPicture>& laidOut() const { return laidOut_; }
  // What the last frame shows, in device pixels: the pictures that could be loaded.
  const DisplayList& shown() const { return shown_; }

  struct Element;

 private:
  // A child under way at the last frame, and where its area is.
  struct Mover {
    const Motion* motion;
    Point origin;
    Size size;
  };

  void rebuild(Seconds now);
  void layOut(Element& element, Rect area, Seconds now);
  DisplayList displayList();
  std::optional<Seconds> nextVisibleChange(Seconds now) const;

  Shell shell_;
  ImageCache images_;
  Metrics metrics_;
  std::vector<Locale> preferredLocales_;
  std::unique_ptr<Component> page_;
  std::optional<Size> body_;
  std::unique_ptr<Element> root_;
  bool repaintWanted_ = true;
  std::vector<ImageId> imagesToRepaint_;
  bool moving_ = false;
  std::vector<Mover> movers_;
  Seconds lastFrame_{0};
  std::optional<Seconds> nextChange_;
  std::vector<LaidOutPicture> laidOut_;
  DisplayList shown_;
  std::vector<PixelRect> painted_;
  Taps taps_;
};

}  // namespace ui
