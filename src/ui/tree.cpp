#include "ui/tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// The retained counterpart of a Node: the latest description plus, for a placed child, its
// motion, which outlives the descriptions that feed it.
struct Tree::Element {
  NodeKind kind;
  std::optional<Motion> motion;
  std::vector<Element> children;
};

namespace {

template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// C++20 deduces this for aggregates, but clang 14 (emscripten's) does not yet.
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

using Element = Tree::Element;

// A new element is placed where its description says, without motion.
Element mount(Node&& node) {
  Element element{std::move(node.kind), std::nullopt, {}};
  if (const auto* placed = std::get_if<Placed>(&element.kind))
    element.motion.emplace(placed->position);
  element.children.reserve(node.children.size());
  for (Node& child : node.children) element.children.push_back(mount(std::move(child)));
  return element;
}

// Matches by position among siblings and by kind: the same kind at the same place is the same
// element, so its motion carries over; anything else starts afresh.
void reconcile(Element& element, Node&& node, Seconds now) {
  if (element.kind.index() != node.kind.index()) {
    element = mount(std::move(node));
    return;
  }
  if (const auto* placed = std::get_if<Placed>(&node.kind)) {
    element.motion->retarget(placed->position, now, placed->transition);
  }
  element.kind = std::move(node.kind);
  const std::size_t kept = std::min(element.children.size(), node.children.size());
  element.children.resize(kept);
  for (std::size_t i = 0; i < kept; ++i)
    reconcile(element.children[i], std::move(node.children[i]), now);
  for (std::size_t i = kept; i < node.children.size(); ++i) {
    element.children.push_back(mount(std::move(node.children[i])));
  }
}

bool isEmpty(Size size) {
  return !(size.width > 0 && size.height > 0);
}

}  // namespace

Tree::Tree(Shell shell, ImageLoader& loader, std::ostream& reports)
    : shell_(std::move(shell)), images_(loader, reports) {
  if (shell_.home) page_ = shell_.home();
}

Tree::~Tree() = default;

void Tree::setMetrics(const Metrics& metrics) {
  if (metrics == metrics_) return;
  metrics_ = metrics;
  repaintWanted_ = true;
  if (page_ && page_->watchesMetrics_) page_->rebuildWanted_ = true;
}

void Tree::setPreferredLocales(std::vector<Locale> preferred) {
  preferredLocales_ = std::move(preferred);
}

std::optional<Seconds> Tree::nextFrameAt() const {
  if (repaintWanted_ || !imagesToRepaint_.empty() || (page_ && page_->rebuildWanted_)) {
    return lastFrame_;
  }
  return moving_ ? nextChange_ : std::nullopt;
}

std::optional<Seconds> Tree::nextVisibleChange(Seconds now) const {
  std::optional<Seconds> earliest;
  const double ratio = metrics_.pixelRatio;
  for (const Mover& mover : movers_) {
    const auto pixelsAt = [&](Seconds t) {
      const Point at = mover.motion->at(t);
      return toPixels(
          {mover.origin.x + at.x, mover.origin.y + at.y, mover.size.width, mover.size.height},
          ratio);
    };
    const PixelRect shown = pixelsAt(now);
    // At rest at the end, a last frame is due even if no pixel changed since.
    Seconds low = now;
    Seconds high = mover.motion->end();
    if (pixelsAt(high) != shown) {
      // The first moment it covers other pixels, to within half a millisecond.
      while (high - low > Seconds{0.0005}) {
        const Seconds middle = (low + high) / 2;
        (pixelsAt(middle) != shown ? high : low) = middle;
      }
    }
    if (!earliest || high < *earliest) earliest = high;
  }
  return earliest;
}

void Tree::repaintAll() {
  repaintWanted_ = true;
}

void Tree::repaintImage(ImageId image) {
  imagesToRepaint_.push_back(image);
}

const std::vector<PixelRect>& Tree::frame(Seconds now, Canvas& canvas) {
  if (page_ && page_->rebuildWanted_) rebuild(now);
  lastFrame_ = now;
  moving_ = false;
  movers_.clear();
  nextChange_.reset();
  drawn_.clear();
  tapRegions_.clear();
  painted_.clear();
  if (!root_ || !body_ || isEmpty(metrics_.size)) {
    // Nothing is shown, so the next page that can be shown is painted whole.
    shown_ = {};
    repaintWanted_ = false;
    imagesToRepaint_.clear();
    return painted_;
  }
  layOut(*root_, Rect{0, 0, body_->width, body_->height}, now);
  if (moving_) nextChange_ = nextVisibleChange(now);
  DisplayList next = displayList();
  // Assigned, not replaced, so the list keeps its room from frame to frame.
  if (repaintWanted_) {
    painted_.assign(1, next.page);
  } else {
    const std::vector<PixelRect> damage = damageBetween(shown_, next);
    painted_.assign(damage.begin(), damage.end());
    if (!imagesToRepaint_.empty()) {
      for (const DisplayItem& item : next.items) {
        if (std::find(imagesToRepaint_.begin(), imagesToRepaint_.end(), item.image) !=
            imagesToRepaint_.end()) {
          painted_.push_back(intersection(item.box, next.page));
        }
      }
      std::erase_if(painted_, [](PixelRect area) { return area.empty(); });
      const std::vector<PixelRect> areas = joined(painted_);
      painted_.assign(areas.begin(), areas.end());
    }
  }
  repaintWanted_ = false;
  imagesToRepaint_.clear();
  for (PixelRect area : painted_) paintArea(next, area, canvas);
  shown_ = std::move(next);
  return painted_;
}

void Tree::rebuild(Seconds now) {
  page_->rebuildWanted_ = false;
  Context context(metrics_, *page_);
  Page page = page_->build(context);
  body_ = page.body;
  if (root_) {
    reconcile(*root_, std::move(page.content), now);
  } else {
    root_ = std::make_unique<Element>(mount(std::move(page.content)));
  }
}

void Tree::layOut(Element& element, Rect area, Seconds now) {
  const auto layOutChildren = [&](Rect childArea) {
    for (Element& child : element.children) layOut(child, childArea, now);
  };
  std::visit(Overloaded{
                 [&](const Layers&) { layOutChildren(area); },
                 [&](const MarginBox& box) {
                   layOutChildren({area.left + box.margin.left, area.top + box.margin.top,
                                   box.size.width, box.size.height});
                 },
                 [&](const Placed& placed) {
                   const Point at = element.motion->at(now);
                   if (element.motion->runningAt(now)) {
                     moving_ = true;
                     movers_.push_back({&*element.motion, {area.left, area.top}, placed.size});
                   }
                   layOutChildren(
                       {area.left + at.x, area.top + at.y, placed.size.width, placed.size.height});
                 },
                 [&](const TapTarget& target) {
                   tapRegions_.push_back({area, target.onTap});
                   layOutChildren(area);
                 },
                 [&](const Picture& picture) {
                   drawn_.push_back({picture.asset, area});
                 },
             },
             element.kind);
}

DisplayList Tree::displayList() {
  const double ratio = metrics_.pixelRatio;
  DisplayList list{toPixels({0, 0, metrics_.size.width, metrics_.size.height}, ratio),
                   theme().pageBackground,
                   {}};
  list.items.reserve(drawn_.size());
  for (const DrawnPicture& picture : drawn_) {
    // A picture that cannot be loaded leaves its area showing the background.
    if (const auto image = images_.get(picture.asset)) {
      list.items.push_back({*image, toPixels(picture.area, ratio)});
    }
  }
  return list;
}

void Tree::pointerDown(PointerId pointer, Point at, Button button) {
  pointerCancel(pointer);
  if (button != Button::Primary) return;
  const auto hit = std::find_if(tapRegions_.rbegin(), tapRegions_.rend(),
                                [&](const TapRegion& region) { return region.area.contains(at); });
  if (hit == tapRegions_.rend()) return;
  pressed_.push_back({pointer, at, hit->onTap});
}

void Tree::pointerMove(PointerId pointer, Point at) {
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const PressedPointer& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  if (std::hypot(at.x - press->down.x, at.y - press->down.y) > kTapSlop) pressed_.erase(press);
}

void Tree::pointerUp(PointerId pointer, Point at) {
  pointerMove(pointer, at);
  const auto press = std::find_if(pressed_.begin(), pressed_.end(),
                                  [&](const PressedPointer& p) { return p.pointer == pointer; });
  if (press == pressed_.end()) return;
  const std::function<void()> onTap = std::move(press->onTap);
  pressed_.erase(press);
  if (onTap) onTap();
}

void Tree::activate() {
  if (!tapRegions_.empty() && tapRegions_.front().onTap) tapRegions_.front().onTap();
}

void Tree::pointerCancel(PointerId pointer) {
  std::erase_if(pressed_, [&](const PressedPointer& p) { return p.pointer == pointer; });
}

}  // namespace ui
