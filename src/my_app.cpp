#include "my_app.h"

#include "color/scheme.h"
#include "my_home_page.h"

namespace {

constexpr color::Argb kSeedColor = 0xFF673AB7;
// Worked out while compiling: the program carries the theme's colours, not the maths behind them.
constexpr color::Scheme kScheme = color::lightScheme(kSeedColor);

}  // namespace

ui::Shell MyApp::build() const {
  ui::Shell shell;
  shell.title = "";
  // Only a light theme is given, so following the system's appearance always lands on it.
  shell.theme.pageBackground = kScheme.background;
  shell.theme.focus = {kScheme.primary, kScheme.onPrimary};
  shell.themeMode = ui::ThemeMode::System;
  shell.supportedLocales = {{"en", "US"}};
  shell.home = [] { return MyHomePage{}.makeState(); };
  return shell;
}
