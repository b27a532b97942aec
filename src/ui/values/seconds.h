#pragma once

#include <chrono>

namespace ui {

// Time as the layer counts it: seconds with fractions, on whatever clock the host passes in
// (SDL's performance counter, the browser's, or a test's fake one). Only differences between
// two readings mean anything.
using Seconds = std::chrono::duration<double>;

}  // namespace ui
