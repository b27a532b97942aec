#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/values/geometry.h"
#include "ui/values/seconds.h"

// What people who use the keyboard or assistive technology get of a page: keyboard focus over
// its tap targets, and the items and notices a host hands on to screen readers.

namespace ui {

// One tap target as assistive technology sees it: a button that toggles, in the order the
// page lays its targets out.
struct AccessibleItem {
  std::string_view name;
  bool pressed = false;
  bool focused = false;
  Rect box;  // where its picture is drawn, in logical pixels
  friend bool operator==(const AccessibleItem&, const AccessibleItem&) = default;
};

// What changed for assistive technology since the host last asked.
struct AccessibilityNews {
  bool itemsChanged = false;                     // read Tree::accessibleItems() again
  std::optional<std::string_view> announcement;  // the page's new status, to be spoken
};

// Which target has keyboard focus, as its place among the targets in layout order, and whether
// its ring shows: only after keyboard use, never after a pointer tap (as browsers show
// :focus-visible).
class Focus {
 public:
  std::optional<std::size_t> index() const { return index_; }
  bool ringShown() const { return index_ && ringShown_; }

  // To the next (previous) of `count` targets; from none, to the first (last). Past the end,
  // round to the other end when `wrap`, else out of the page: none focused. Shows the ring.
  void next(std::size_t count, bool wrap);
  void previous(std::size_t count, bool wrap);
  void set(std::optional<std::size_t> index, bool ringShown);
  // A pointer went down on target `hit`, which takes focus, or beside every target, which
  // leaves none focused (as a click on a page's background does); either way the ring hides.
  void pointerDown(std::optional<std::size_t> hit);
  // The page now has `count` targets: a focus past them is dropped.
  void fit(std::size_t count);

 private:
  std::optional<std::size_t> index_;
  bool ringShown_ = false;
};

// When hosts hear of changed items: a change of focus, state or name at once; boxes that only
// moved while a motion is under way at most every kBoxInterval, and once more when it ends;
// nothing at rest.
class AccessibilityNotices {
 public:
  static constexpr Seconds kBoxInterval{0.25};

  // The items as the frame at `now` laid them out; `moving` while a motion is still under way.
  void frame(const std::vector<AccessibleItem>& items, bool moving, Seconds now);
  void announce(std::string_view sentence) { announcement_ = sentence; }
  // What changed since the last call.
  AccessibilityNews take();

 private:
  std::vector<AccessibleItem> told_;
  std::optional<Seconds> toldAt_;
  bool changed_ = false;
  std::optional<std::string_view> announcement_;
};

}  // namespace ui
