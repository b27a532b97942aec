#pragma once

#include <optional>
#include <string_view>

namespace host {

// The desktop's scale on X11 as the toolkits take it, from the text of the root window's
// RESOURCE_MANAGER property (the X resource database, as xrdb and the desktops' settings
// daemons write it) and GDK_SCALE (`gdkScale`, empty when unset): a whole number in GDK_SCALE
// wins; else Xft.dpi / 96 (Xft.dpi before a loose *dpi); else 1. Never below 1: a desktop
// that asks for less than 96 dpi wants smaller text, not a window smaller than designed.
// Values that no desktop would write (a scale above kLargestDesktopScale, text that is no
// number) count as unset.
double desktopScale(std::string_view resourceManager, std::optional<std::string_view> gdkScale);

inline constexpr double kLargestDesktopScale = 8;

}  // namespace host
