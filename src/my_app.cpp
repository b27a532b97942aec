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
  shell.theme.pageBackground = color::lightScheme(kSeedColor).background;
  shell.themeMode = ui::ThemeMode::System;
  shell.supportedLocales = {{"en", "US"}};
  shell.home = [] { return MyHomePage{}.makeState(); };
  return shell;
}
