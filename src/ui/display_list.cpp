/*
 * Finds what changed between two frames and repaints just that. damageBetween compares the lists
 * entry by entry and collects the old and new boxes, which joined() merges into areas that no
 * longer touch. paintArea then draws one such area from the background up, so whatever was there
 * before is covered.
 */
#include "ui/display_list.h"

#include <algorithm>

namespace ui {
namespace {

bool touches(PixelRect a, PixelRect b) {
  // The comparisons include equality, so areas that share just an edge or a corner count too: one
  // spanning columns 0 to 10 touches one that starts at 10.
  return a.left <= b.right() && b.left <= a.right() && a.top <= b.bottom() && b.top <= a.bottom();
}

}  // namespace

std::vector<PixelRect> joined(std::vector<PixelRect> areas) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < areas.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        if (!touches(areas[i], areas[j])) continue;
        // The grown box may now reach areas already passed over, so the search starts again from
        // the first pair. Each merge removes one area, which makes the loop end.
        areas[i] = boundingBox(areas[i], areas[j]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        break;
      }
    }
  }
  return areas;
}

std::vector<PixelRect> damageBetween(const DisplayList& before, const DisplayList& after) {
  if (after.page.empty()) return {};
  if (before.page != after.page || before.background != after.background ||
      before.items.size() != after.items.size()) {
    return {after.page};
  }
  std::vector<PixelRect> areas;
  const auto add = [&](PixelRect area) {
    area = intersection(area, after.page);
    if (!area.empty()) areas.push_back(area);
  };
  for (std::size_t i = 0; i < after.items.size(); ++i) {
    if (before.items[i] == after.items[i]) continue;
    // The old box must be repainted to uncover what lay beneath, the new one to show the picture.
    add(before.items[i].box);
    add(after.items[i].box);
  }
  const std::size_t rings = std::max(before.rings.size(), after.rings.size());
  for (std::size_t i = 0; i < rings; ++i) {
    const bool inBefore = i < before.rings.size();
    const bool inAfter = i < after.rings.size();
    if (inBefore && inAfter && before.rings[i] == after.rings[i]) continue;
    if (inBefore) add(before.rings[i].box);
    if (inAfter) add(after.rings[i].box);
  }
  return joined(std::move(areas));
}

void paintArea(const DisplayList& list, PixelRect area, Canvas& canvas) {
  area = intersection(area, list.page);
  if (area.empty()) return;
  canvas.fill(area, list.background);
  for (const DisplayItem& item : list.items) {
    if (!intersection(item.box, area).empty()) canvas.drawImage(item.image, item.box, area);
  }
  for (const DisplayRing& ring : list.rings) {
    const PixelRect& b = ring.box;
    // The left and right strips leave out the corners, which the top and bottom strips fill. A 10
    // by 10 box with width 2 gives two strips of 10 by 2 and two of 2 by 6.
    const int w = std::min({ring.width, b.width, b.height});
    const PixelRect sides[] = {{b.left, b.top, b.width, w},
                               {b.left, b.bottom() - w, b.width, w},
                               {b.left, b.top + w, w, b.height - 2 * w},
                               {b.right() - w, b.top + w, w, b.height - 2 * w}};
    for (const PixelRect& side : sides) {
      const PixelRect painted = intersection(side, area);
      if (!painted.empty()) canvas.fill(painted, ring.color);
    }
  }
}

}  // namespace ui
