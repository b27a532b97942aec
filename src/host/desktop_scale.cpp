/*
 * Works out one scale factor from two texts, GDK_SCALE first and then the resource database line
 * by line. Each value passes through trimmed, numberOf and acceptable, where an empty optional
 * means unusable and lets the next source decide. When no source serves, the result is 1.
 */
#include "host/desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace host {
namespace {

constexpr double kBaseDpi = 96;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// A positive finite number that is the whole of `text`.
std::optional<double> numberOf(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use and also reads "inf" and "nan", so
  // "96dpi" fails the end test and "inf" the finite one.
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value <= 0) {
    return std::nullopt;
  }
  return value;
}

// 72 dpi arrives as 0.75 and is raised to 1; 144 gives 1.5; 960 gives 10, which is over the limit
// and dropped.
std::optional<double> acceptable(std::optional<double> scale) {
  if (!scale || *scale > kLargestDesktopScale) return std::nullopt;
  return std::max(*scale, 1.0);
}

}  // namespace

double desktopScale(std::string_view resourceManager, std::optional<std::string_view> gdkScale) {
  if (gdkScale) {
    // GDK takes only whole scales; a fraction there is no setting of its.
    const std::string_view text = trimmed(*gdkScale);
    const auto scale = numberOf(text);
    // "2" passes; "1.5" and "2.0" are stopped by the dot, and the database decides.
    if (scale && text.find_first_not_of("0123456789") == std::string_view::npos) {
      if (const auto accepted = acceptable(scale)) return *accepted;
    }
  }
  // The database's later lines override earlier ones, as when xrdb loads it.
  std::optional<double> tight;
  std::optional<double> loose;
  while (!resourceManager.empty()) {
    const auto end = resourceManager.find('\n');
    const std::string_view line = resourceManager.substr(0, end);
    resourceManager.remove_prefix(end == std::string_view::npos ? resourceManager.size() : end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon));
    const auto dpi = numberOf(trimmed(line.substr(colon + 1)));
    const auto value = acceptable(dpi ? std::optional(*dpi / kBaseDpi) : std::nullopt);
    // An unusable later line clears the earlier value: Xft.dpi 144 followed by Xft.dpi abc leaves
    // the choice to the loose entry.
    if (name == "Xft.dpi") tight = value;
    if (name == "*dpi" || name == "*.dpi") loose = value;
  }
  return tight ? *tight : loose.value_or(1.0);
}

}  // namespace host
