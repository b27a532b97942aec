#include "ui/tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// The retained counterpart of a Node: the latest description plus, for a placed child, its
// motion, which outlives the descriptions that feed it.
struct Tree::Element {
  NodeKind kind;
  // Set exactly when `kind` holds a Placed. mount and reconcile keep this true, and reconcile and
  // layOut read the motion unchecked.
  std::optional<Motion> motion;
  std::vector<Element> children;
};

namespace {

// Joins one lambda per node kind into a single visitor. std::visit does not compile if a kind has
// no case, so a new kind cannot be forgotten in layOut.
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
  // A change of kind drops the whole subtree, including the motions of elements further down.
  if (element.kind.index() != node.kind.index()) {
    element = mount(std::move(node));
    return;
  }
  if (const auto* placed = std::get_if<Placed>(&node.kind)) {
    // Must come before node.kind is moved below, since `placed` points into it.
    element.motion->retarget(placed->position, now, placed->transition);
  }
  element.kind = std::move(node.kind);
  const std::size_t kept = std::min(element.children.size(), node.children.size());
  // Surplus elements lose their motion here; a child that returns in a later build is mounted at
  // its target.
  element.children.resize(kept);
  for (std::size_t i = 0; i < kept; ++i)
    reconcile(element.children[i], std::move(node.children[i]), now);
  for (std::size_t i = kept; i < node.children.size(); ++i) {
    element.children.push_back(mount(std::move(node.children[i])));
  }
}

bool isEmpty(Size size) {
  // Put as a negation so that a NaN side counts as empty too.
  return !(size.width > 0 && size.height > 0);
}

}  // namespace

Tree::Tree(Shell shell, ImageLoader& loader, Reports& reports)
    : shell_(std::move(shell)), images_(loader, reports) {
  // `shell` has been moved from, so home is read from the member. Without a home there is no page,
  // and frames paint nothing.
  if (shell_.home) page_ = shell_.home();
}

// Defined here because destroying root_ needs the complete Element type.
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
  if (repaintWanted_ || refreshWanted_ || (page_ && page_->rebuildWanted_)) {
    return lastFrame_;
  }
  return moving_ ? nextChange_ : std::nullopt;
}

std::optional<Seconds> Tree::nextVisibleChange(Seconds now) const {
  std::optional<Seconds> earliest;
  for (const Mover& mover : movers_) {
    const Seconds next =
        nextPixelChange(*mover.motion, mover.origin, mover.size, metrics_.pixelRatio, now);
    if (!earliest || next < *earliest) earliest = next;
  }
  return earliest;
}

void Tree::repaintAll() {
  repaintWanted_ = true;
}

const std::vector<PixelRect>& Tree::frame(Seconds now, Canvas& canvas) {
  if (page_ && page_->rebuildWanted_) rebuild(now);
  lastFrame_ = now;
  refreshWanted_ = false;
  moving_ = false;
  movers_.clear();
  nextChange_.reset();
  laidOut_.clear();
  taps_.clearTargets();
  painted_.clear();
  if (!root_ || !body_ || isEmpty(metrics_.size)) {
    // Nothing is shown, so the next page that can be shown is painted whole.
    shown_ = {};
    accessibleItems_.clear();
    focus_.fit(0);
    notices_.frame(accessibleItems_, false, now);
    repaintWanted_ = false;
    return painted_;
  }
  layOut(*root_, Rect{0, 0, body_->width, body_->height}, now);
  if (moving_) nextChange_ = nextVisibleChange(now);
  updateAccessibleItems(now);
  DisplayList next = displayList();
  // Assigned, not replaced, so the list keeps its room from frame to frame.
  if (repaintWanted_) {
    painted_.assign(1, next.page);
  } else {
    const std::vector<PixelRect> damage = damageBetween(shown_, next);
    painted_.assign(damage.begin(), damage.end());
  }
  repaintWanted_ = false;
  for (PixelRect area : painted_) paintArea(next, area, canvas);
  shown_ = std::move(next);
  return painted_;
}

void Tree::rebuild(Seconds now) {
  // Cleared before the build, so that a rebuild requested while building stays pending for the
  // next frame.
  page_->rebuildWanted_ = false;
  Context context(metrics_, *page_);
  Page page = page_->build(context);
  body_ = page.body;
  description_ = page.description;
  if (status_ && *status_ != page.status) notices_.announce(page.status);
  status_ = page.status;
  if (root_) {
    reconcile(*root_, std::move(page.content), now);
  } else {
    root_ = std::make_unique<Element>(mount(std::move(page.content)));
  }
}

// Walks the tree depth first, handing children their area in logical pixels. The lists it fills
// are therefore in painting order, later entries on top.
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
                     // The origin leaves out the motion's own offset, which nextPixelChange adds
                     // itself. The pointer leads into the element tree, which a later rebuild may
                     // change, so it serves this frame only.
                     movers_.push_back({&*element.motion, {area.left, area.top}, placed.size});
                   }
                   layOutChildren(
                       {area.left + at.x, area.top + at.y, placed.size.width, placed.size.height});
                 },
                 [&](const TapTarget& target) {
                   // Added before its children, so a tap target nested inside comes later in the
                   // list and wins the tap.
                   taps_.addTarget(area, target);
                   layOutChildren(area);
                 },
                 [&](const Picture& picture) {
                   laidOut_.push_back({picture.asset, area});
                 },
             },
             element.kind);
}

// Item i describes target i, so an index taken from the accessible items fits activateItem and
// setFocus.
void Tree::updateAccessibleItems(Seconds now) {
  const std::vector<Taps::Target>& targets = taps_.targets();
  focus_.fit(targets.size());
  accessibleItems_.resize(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Taps::Target& target = targets[i];
    accessibleItems_[i] = {target.target.name, target.target.pressed, focus_.index() == i,
                           target.area};
  }
  notices_.frame(accessibleItems_, moving_, now);
}

DisplayList Tree::displayList() {
  const double ratio = metrics_.pixelRatio;
  const PixelRect page = toPixels({0, 0, metrics_.size.width, metrics_.size.height}, ratio);
  // Only the painting is covered: layout has already run, so tap targets and motions stay current
  // underneath.
  if (blank_) return {page, *blank_, {}, {}};
  DisplayList list{page, theme().pageBackground, {}, {}};
  list.items.reserve(laidOut_.size());
  for (const LaidOutPicture& picture : laidOut_) {
    // A picture that cannot be loaded leaves its area showing the background.
    if (const auto image = images_.get(picture.asset)) {
      list.items.push_back({*image, toPixels(picture.area, ratio)});
    }
  }
  if (focus_.ringShown()) addFocusRing(list);
  return list;
}

void Tree::addFocusRing(DisplayList& list) const {
  // In logical pixels, outwards from the picture's box: a gap, a band of halo, the ring, and
  // another band of halo.
  constexpr double kGap = 1;
  constexpr double kHalo = 1;
  constexpr double kRing = 2;
  const double ratio = metrics_.pixelRatio;
  const auto pixels = [&](double logical) {
    // At least one device pixel, so no band vanishes at a small ratio: 1 * 0.4 rounds to 0 and
    // becomes 1.
    return std::max(1, static_cast<int>(std::lround(logical * ratio)));
  };
  const FocusColors colors = systemFocus_.value_or(theme().focus);
  // Needs a focused target, as the index is used unchecked.
  const Rect box = taps_.targets()[*focus_.index()].area;
  const auto around = [&](int out) {
    const PixelRect inner = toPixels(box, ratio);
    return PixelRect{inner.left - out, inner.top - out, inner.width + 2 * out,
                     inner.height + 2 * out};
  };
  const int gap = pixels(kGap);
  const int halo = pixels(kHalo);
  const int ring = pixels(kRing);
  // Each rectangle is a band's outer edge, its thickness counted inwards. At ratio 1.5 gap and
  // halo are 2 and the ring 3, so the edges lie 9, 7 and 4 pixels out and the bands meet without
  // overlap.
  list.rings.push_back({around(gap + 2 * halo + ring), halo, colors.halo});
  list.rings.push_back({around(gap + halo + ring), ring, colors.ring});
  list.rings.push_back({around(gap + halo), halo, colors.halo});
}

void Tree::pointerDown(PointerId pointer, Point at, Button button) {
  if (button == Button::Primary) {
    // Read before the focus moves, which hides the ring; a ring that was showing needs a frame to
    // paint it away.
    const bool ringWasShown = focus_.ringShown();
    focus_.pointerDown(taps_.targetAt(at));
    if (ringWasShown) refreshWanted_ = true;
  }
  // Other buttons are passed on too, since any button going down cancels that pointer's earlier
  // press.
  taps_.pointerDown(pointer, at, button);
}

bool Tree::focusNext(bool wrap) {
  focus_.next(taps_.targets().size(), wrap);
  refreshWanted_ = true;
  return focus_.index().has_value();
}

bool Tree::focusPrevious(bool wrap) {
  focus_.previous(taps_.targets().size(), wrap);
  refreshWanted_ = true;
  return focus_.index().has_value();
}

void Tree::setFocus(std::optional<std::size_t> index, bool showRing) {
  // An index beyond the last frame's targets counts as no focus, which keeps later lookups in
  // range.
  if (index && *index >= taps_.targets().size()) index.reset();
  focus_.set(index, showRing);
  refreshWanted_ = true;
}

void Tree::activate() {
  // With no targets at all, index 0 is out of range and Taps::activate does nothing.
  taps_.activate(focus_.index().value_or(0));
}

void Tree::activateItem(std::size_t index) {
  taps_.activate(index);
}

void Tree::setBlank(std::optional<Color> color) {
  // Setting the same value again asks for no frame, so a host may repeat the call freely.
  if (color == blank_) return;
  blank_ = color;
  refreshWanted_ = true;
}

void Tree::setSystemFocusColors(std::optional<FocusColors> colors) {
  if (colors == systemFocus_) return;
  systemFocus_ = colors;
  refreshWanted_ = true;
}

}  // namespace ui
