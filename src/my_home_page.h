#pragma once

#include <memory>

#include "ui/component.h"

// The application's only page: a desk, a truck on it and a mass hanging at its left edge.
// Tapping the truck or the mass sends the truck right and the mass up; the next tap sends
// both back, from wherever they are drawn.
class MyHomePage {
 public:
  // The page's state: the one flag, false at every launch.
  std::unique_ptr<ui::Component> makeState() const;
};
