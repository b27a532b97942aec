/*
 * Checks how a ui::Shell picks a theme from its mode and the given appearance, and a locale from
 * an ordered list of wishes, down to the fallback of each.
 */
#include "ui/shell.h"

#include <gtest/gtest.h>

namespace {

TEST(Shell, ResolvesTheThemeFromModeAndAppearance) {
  ui::Shell shell;
  shell.theme.pageBackground = 0xFFFFFFFF;
  const ui::Theme dark{0xFF000000, {}};
  struct Case {
    bool hasDark;
    ui::ThemeMode mode;
    ui::Appearance appearance;
    ui::Color expected;
  };
  const Case cases[] = {
      {false, ui::ThemeMode::System, ui::Appearance::Dark, 0xFFFFFFFF},
      {false, ui::ThemeMode::Dark, ui::Appearance::Dark, 0xFFFFFFFF},
      {true, ui::ThemeMode::System, ui::Appearance::Dark, 0xFF000000},
      {true, ui::ThemeMode::System, ui::Appearance::Light, 0xFFFFFFFF},
      {true, ui::ThemeMode::Light, ui::Appearance::Dark, 0xFFFFFFFF},
      {true, ui::ThemeMode::Dark, ui::Appearance::Light, 0xFF000000},
  };
  for (const Case& c : cases) {
    // Without a dark theme even mode Dark yields the shell's own 0xFFFFFFFF.
    shell.darkTheme = c.hasDark ? std::optional(dark) : std::nullopt;
    shell.themeMode = c.mode;
    EXPECT_EQ(ui::resolveTheme(shell, c.appearance).pageBackground, c.expected);
  }
}

TEST(Shell, PrefersAnExactLocaleThenALanguage) {
  ui::Shell shell;
  shell.supportedLocales = {{"en", "US"}, {"fr", "FR"}, {"fr", "CA"}};
  EXPECT_EQ(ui::resolveLocale(shell, {{"de", "DE"}, {"fr", "CA"}}), (ui::Locale{"fr", "CA"}));
  // No fr-BE is supported, so the language alone decides and the first French entry wins; ja-JP
  // matches nothing and gets the first supported locale.
  EXPECT_EQ(ui::resolveLocale(shell, {{"fr", "BE"}}), (ui::Locale{"fr", "FR"}));
  EXPECT_EQ(ui::resolveLocale(shell, {{"ja", "JP"}}), (ui::Locale{"en", "US"}));
}

}  // namespace
