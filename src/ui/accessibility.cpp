/*
 * Moves keyboard focus through a list of targets and decides when changed items are worth telling
 * a screen reader. Focus keeps just an index, so the caller passes the current count with each
 * step and calls fit() when the list shrinks. AccessibilityNotices compares each frame with the
 * items last told and raises a flag, which take() hands over and lowers.
 */
#include "ui/accessibility.h"

#include <utility>

namespace ui {
namespace {

// Whether `a` and `b` differ in their boxes only.
bool onlyBoxesDiffer(const std::vector<AccessibleItem>& a, const std::vector<AccessibleItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].pressed != b[i].pressed || a[i].focused != b[i].focused) {
      return false;
    }
  }
  return true;
}

}  // namespace

void Focus::next(std::size_t count, bool wrap) {
  ringShown_ = true;
  if (count == 0) {
    index_.reset();
  } else if (!index_) {
    index_ = 0;
  } else if (*index_ + 1 < count) {
    ++*index_;
  } else {
    index_ = wrap ? std::optional<std::size_t>(0) : std::nullopt;
  }
}

void Focus::previous(std::size_t count, bool wrap) {
  ringShown_ = true;
  if (count == 0) {
    // An index left over from a longer list counts as no focus here and lands on the last target.
    index_.reset();
  } else if (!index_ || *index_ >= count) {
    index_ = count - 1;
  } else if (*index_ > 0) {
    --*index_;
  } else {
    index_ = wrap ? std::optional<std::size_t>(count - 1) : std::nullopt;
  }
}

void Focus::set(std::optional<std::size_t> index, bool ringShown) {
  index_ = index;
  ringShown_ = ringShown;
}

void Focus::pointerDown(std::optional<std::size_t> hit) {
  index_ = hit;
  ringShown_ = false;
}

void Focus::fit(std::size_t count) {
  if (index_ && *index_ >= count) index_.reset();
}

void AccessibilityNotices::frame(const std::vector<AccessibleItem>& items, bool moving,
                                 Seconds now) {
  if (items == told_) return;
  // Screen readers re-read every box they are told of; a gliding picture would keep them busy.
  if (moving && toldAt_ && now - *toldAt_ < kBoxInterval && onlyBoxesDiffer(items, told_)) return;
  told_ = items;
  toldAt_ = now;
  changed_ = true;
}

AccessibilityNews AccessibilityNotices::take() {
  AccessibilityNews news{changed_, announcement_};
  changed_ = false;
  announcement_.reset();
  return news;
}

}  // namespace ui
