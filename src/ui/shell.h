#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/values/color.h"

// The application's shell: the settings that hold for the whole window, and its one page.

namespace ui {

// The ring around the item that has keyboard focus: `ring` between two thin bands of `halo`,
// so that it stands out against light and dark surroundings alike.
struct FocusColors {
  Color ring = 0xFF000000;
  Color halo = 0xFFFFFFFF;
  friend bool operator==(const FocusColors&, const FocusColors&) = default;
};

struct Theme {
  Color pageBackground = 0xFFFFFFFF;
  FocusColors focus;
  friend bool operator==(const Theme&, const Theme&) = default;
};

enum class Appearance { Light, Dark };  // what the host's system setting asks for
enum class ThemeMode { System, Light, Dark };

struct Locale {
  std::string language;
  std::string country;
  friend bool operator==(const Locale&, const Locale&) = default;
};

struct Shell {
  std::string title;  // what a host may show in its task switcher
  Theme theme;
  std::optional<Theme> darkTheme;
  ThemeMode themeMode = ThemeMode::System;
  std::vector<Locale> supportedLocales{{"en", "US"}};
  std::function<std::unique_ptr<Component>()> home;
};

// The theme in force: the dark one only when it exists and the mode (or, for System, the
// host's appearance) asks for it.
const Theme& resolveTheme(const Shell& shell, Appearance hostAppearance);

// The first supported locale that matches a preferred one exactly, else the first that
// matches its language, else the first supported one.
Locale resolveLocale(const Shell& shell, const std::vector<Locale>& preferred);

}  // namespace ui
