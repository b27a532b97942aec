#pragma once

#include <utility>

#include "ui/node.h"
#include "ui/values/geometry.h"

namespace ui {

// What the host tells about the window, in logical pixels.
struct Metrics {
  Size size;
  double topInset = 0;    // the band at the top that system bars cover; 0 in a desktop window
  double pixelRatio = 1;  // device pixels per logical pixel
  friend bool operator==(const Metrics&, const Metrics&) = default;
};

class Component;

// Handed to a build. Reading the metrics subscribes the component being built, so a later
// change of the metrics rebuilds it.
class Context {
 public:
  const Metrics& metrics();

 private:
  friend class Tree;
  Context(const Metrics& metrics, Component& component)
      : metrics_(metrics), component_(component) {}
  const Metrics& metrics_;
  Component& component_;
};

// Something with state that describes a page from it. The tree owns it for the life of the
// window and calls build() at the first frame and at every frame after a rebuild was asked for.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual Page build(Context& context) = 0;

 protected:
  // Applies `change` at once and asks for a rebuild at the next frame; however many changes
  // come before that frame, it builds once.
  template <class Change>
  void update(Change&& change) {
    std::forward<Change>(change)();
    rebuildWanted_ = true;
  }

 private:
  friend class Tree;
  friend class Context;
  bool rebuildWanted_ = true;
  bool watchesMetrics_ = false;
};

inline const Metrics& Context::metrics() {
  component_.watchesMetrics_ = true;
  return metrics_;
}

}  // namespace ui
