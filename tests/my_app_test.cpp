#include "my_app.h"

#include <gtest/gtest.h>

TEST(MyApp, ShellSettings) {
  const ui::Shell shell = MyApp{}.build();
  EXPECT_EQ(shell.title, "");
  EXPECT_EQ(shell.theme.pageBackground, 0xFFFFFBFFu) << "tone 99 of the seed's neutral palette";
  ASSERT_TRUE(shell.home);
  EXPECT_NE(shell.home(), nullptr);
}

TEST(MyApp, LightThemeWhateverTheSystemAppearance) {
  const ui::Shell shell = MyApp{}.build();
  for (ui::Appearance appearance : {ui::Appearance::Light, ui::Appearance::Dark}) {
    EXPECT_EQ(ui::resolveTheme(shell, appearance), shell.theme);
  }
}

TEST(MyApp, EnglishUnitedStatesLeftToRightWhateverTheHostPrefers) {
  const ui::Shell shell = MyApp{}.build();
  const std::vector<std::vector<ui::Locale>> preferences = {
      {}, {{"en", "US"}}, {{"en", "GB"}}, {{"de", "DE"}, {"fr", "FR"}}, {{"ar", "EG"}}};
  for (const auto& preferred : preferences) {
    const ui::Locale locale = ui::resolveLocale(shell, preferred);
    EXPECT_EQ(locale, (ui::Locale{"en", "US"}));
    EXPECT_EQ(ui::textDirection(locale), ui::TextDirection::LeftToRight);
  }
}
