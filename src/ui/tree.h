#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/accessibility.h"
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
  Tree(Shell shell, ImageLoader& loader, Reports& reports);
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  const Shell& shell() const { return shell_; }
  // The theme for a light appearance: no host reports the system's (see each binding).
  const Theme& theme() const { return resolveTheme(shell_, Appearance::Light); }
  // The shell's locale for the languages the host's user prefers, best first.
  void setPreferredLocales(std::vector<Locale> preferred);
  Locale locale() const { return resolveLocale(shell_, preferredLocales_); }

  void setMetrics(const Metrics& metrics);
  const Metrics& metrics() const { return metrics_; }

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

  // Pointer input in logical pixels. Only the primary button taps; a tap needs the pointer to
  // go down on a tap target and come up within kTapSlop of where it went down. Its handler runs
  // at pointer-up.
  // A primary pointer going down also moves keyboard focus to the target under it and hides
  // the focus ring.
  void pointerDown(PointerId pointer, Point at, Button button = Button::Primary);
  void pointerMove(PointerId pointer, Point at) { taps_.pointerMove(pointer, at); }
  void pointerUp(PointerId pointer, Point at) { taps_.pointerUp(pointer, at); }
  void pointerCancel(PointerId pointer) { taps_.pointerCancel(pointer); }

  // Keyboard focus moves over the tap targets in the order the last frame laid them out.
  // Tab: to the next target (from none, the first); past the last, round to the first when
  // `wrap`, else out of the page, leaving none focused (a browser's next stop takes it).
  // Returns whether a target has focus after. Either shows the focus ring.
  bool focusNext(bool wrap);
  bool focusPrevious(bool wrap);
  // Focus on target `index`, or on none, as when the host moved it (a browser's button took
  // focus); `showRing` after keyboard use.
  void setFocus(std::optional<std::size_t> index, bool showRing);
  std::optional<std::size_t> focused() const { return focus_.index(); }
  bool focusRingShown() const { return focus_.ringShown(); }

  // Keyboard activation: does what a tap on the focused target does; with none focused, what a
  // tap on the first target in layout order does (where focus would start). Nothing when the
  // last frame showed no page or no tap target.
  void activate();
  // Does what a tap on target `index` does, as a screen reader's press of that button.
  void activateItem(std::size_t index);

  // The tap targets as the last frame laid them out, for assistive technology.
  const std::vector<AccessibleItem>& accessibleItems() const { return accessibleItems_; }
  // What the page shows as a whole, in words.
  std::string_view pageDescription() const { return description_; }
  // What changed for assistive technology since the last call (see AccessibilityNotices).
  AccessibilityNews takeAccessibilityNews() { return notices_.take(); }

  // Covers the whole page with `color` (a presenter's blank screen) or shows it again; the
  // motions go on underneath.
  void setBlank(std::optional<Color> color);
  std::optional<Color> blank() const { return blank_; }
  // The system's own focus colours (high contrast, forced colours) in place of the theme's.
  void setSystemFocusColors(std::optional<FocusColors> colors);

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
  void updateAccessibleItems(Seconds now);
  DisplayList displayList();
  void addFocusRing(DisplayList& list) const;
  std::optional<Seconds> nextVisibleChange(Seconds now) const;

  Shell shell_;
  ImageCache images_;
  Metrics metrics_;
  std::vector<Locale> preferredLocales_;
  std::unique_ptr<Component> page_;
  std::optional<Size> body_;
  std::unique_ptr<Element> root_;
  bool repaintWanted_ = true;
  bool moving_ = false;
  std::vector<Mover> movers_;
  Seconds lastFrame_{0};
  std::optional<Seconds> nextChange_;
  std::vector<LaidOutPicture> laidOut_;
  DisplayList shown_;
  std::vector<PixelRect> painted_;
  Taps taps_;
  Focus focus_;
  AccessibilityNotices notices_;
  std::vector<AccessibleItem> accessibleItems_;
  std::string_view description_;
  std::optional<std::string_view> status_;  // none before the first build
  std::optional<Color> blank_;
  std::optional<FocusColors> systemFocus_;
  bool refreshWanted_ = false;  // what the page shows may differ without a rebuild
};

}  // namespace ui
