#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/values/easing.h"
#include "ui/values/geometry.h"

// A page is described as a small tree of values, made anew by every build. The tree of
// elements (tree.h) compares each description with the previous one; nothing here holds
// state between builds. Texts are the program's own constants (string literals): they are
// passed on as views, so a build allocates nothing for them.

namespace ui {

// Draws its children over each other in order, each in the full area it is given.
struct Layers {};

// A child of a fixed size, placed at the top-left of its area behind a margin. Inside layers
// only the left and top margins show.
struct MarginBox {
  Insets margin;
  Size size;
};

// A child placed at `position` (relative to its area) with a fixed size. When a later build
// gives another position, the child travels there under `transition`; sizes change at once.
struct Placed {
  Point position;
  Size size;
  Transition transition;
};

// Runs `onTap` when a pointer taps inside the area where its child is drawn at that moment.
// It is also a button that people reach with the keyboard and assistive technology: `name` is
// what a screen reader calls it, and `pressed` the state of what it toggles.
struct TapTarget {
  std::function<void()> onTap;
  std::string_view name;
  bool pressed = false;
};

// A picture from the asset folder, stretched to fill its area exactly (aspect not kept).
struct Picture {
  std::string asset;
};

// What a node is; a retained element keeps the same kinds.
using NodeKind = std::variant<Layers, MarginBox, Placed, TapTarget, Picture>;

struct Node {
  NodeKind kind;
  std::vector<Node> children;
};

inline Node layers(std::vector<Node> children) {
  return {Layers{}, std::move(children)};
}
inline Node marginBox(Insets margin, Size size, Node child) {
  return {MarginBox{margin, size}, {std::move(child)}};
}
inline Node placed(Point position, Size size, Transition transition, Node child) {
  return {Placed{position, size, transition}, {std::move(child)}};
}
inline Node tapTarget(std::function<void()> onTap, Node child) {
  return {TapTarget{std::move(onTap), {}, false}, {std::move(child)}};
}
inline Node tapTarget(std::string_view name, bool pressed, std::function<void()> onTap,
                      Node child) {
  return {TapTarget{std::move(onTap), name, pressed}, {std::move(child)}};
}
inline Node picture(std::string asset) {
  return {Picture{std::move(asset)}, {}};
}

// A whole page: a body of a fixed size at the page's top-left corner, on the theme's page
// background. `description` says what the page shows as a whole, for those who cannot see it;
// `status` says what the last change did, and hosts that speak announce it each time it
// changes (not at the first build).
struct Page {
  Size body;
  Node content;
  std::string_view description;
  std::string_view status;
};

}  // namespace ui
