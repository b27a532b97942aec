#pragma once

#include <optional>

#include "ui/component.h"

// The window's metrics as four class-wide numbers (logical pixels) that the home page scales
// its scene by. Each init() overwrites all four; the last one wins.
class SizeConfig {
 public:
  // Recomputes the metrics from the page that `context` builds and subscribes that page to
  // later metric changes, so a resize rebuilds it.
  static SizeConfig init(ui::Context& context);

  // The last computed values. Reading one before the first init() throws std::logic_error
  // naming the value.
  static double screenWidth();
  static double topInset();
  static double screenFullHeight();
  static double screenHeight();  // screenFullHeight - topInset

  // Forgets every value, as before the first init().
  static void clear();

 private:
  SizeConfig() = default;

  static std::optional<double> screenWidth_;
  static std::optional<double> topInset_;
  static std::optional<double> screenFullHeight_;
  static std::optional<double> screenHeight_;
};
