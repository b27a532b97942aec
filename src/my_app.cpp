#include "my_app.h"

#include "color/scheme.h"
#include "my_home_page.h"

namespace {

constexpr color::Argb kSeedColor = 0xFF673AB7;

}  // namespace

ui::Shell MyApp::build() const {
  ui::Shell shell;
  shell.title = "";
  // Only a light theme is given, so following the system's appearance always lands on it.
  const color::Scheme scheme = color::lightScheme(kSeedColor);
  shell.theme.pageBackground = scheme.background;
  shell.theme.focus = {scheme.primary, scheme.onPrimary};
  shell.themeMode = ui::ThemeMode::System;
  shell.supportedLocales = {{"en", "US"}};
  shell.home = [] { return MyHomePage{}.makeState(); };
  return shell;
}
