#include "my_app.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "ui/tree.h"

TEST(MyApp, ShellSettings) {
  const ui::Shell shell = MyApp{}.build();
  EXPECT_EQ(shell.title, "");
  EXPECT_EQ(shell.theme.pageBackground, 0xFFFFFBFFu) << "tone 99 of the seed's neutral palette";
  // Must stop the test on failure, since the next line calls home.
  ASSERT_TRUE(shell.home);
  EXPECT_NE(shell.home(), nullptr);
}

TEST(MyApp, LightThemeWhateverTheSystemAppearance) {
  const ui::Shell shell = MyApp{}.build();
  for (ui::Appearance appearance : {ui::Appearance::Light, ui::Appearance::Dark}) {
    EXPECT_EQ(ui::resolveTheme(shell, appearance), shell.theme);
  }
}

TEST(MyApp, EnglishUnitedStatesWhateverTheHostPrefers) {
  const std::vector<std::vector<ui::Locale>> preferences = {
      {}, {{"en", "US"}}, {{"en", "GB"}}, {{"de", "DE"}, {"fr", "FR"}}, {{"ar", "EG"}}};
  testing_support::FakeImageLoader loader;
  testing_support::ReportLog reports;
  ui::Tree tree(MyApp{}.build(), loader, reports);
  for (const auto& preferred : preferences) {
    // One tree takes each list in turn, so a locale kept from an earlier list would show too.
    tree.setPreferredLocales(preferred);
    EXPECT_EQ(tree.locale(), (ui::Locale{"en", "US"}));
  }
}
