#include "ui/shell.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ui {

const Theme& resolveTheme(const Shell& shell, Appearance hostAppearance) {
  const bool wantsDark =
      shell.themeMode == ThemeMode::Dark ||
      (shell.themeMode == ThemeMode::System && hostAppearance == Appearance::Dark);
  return wantsDark && shell.darkTheme ? *shell.darkTheme : shell.theme;
}

Locale resolveLocale(const Shell& shell, const std::vector<Locale>& preferred) {
  const auto& supported = shell.supportedLocales;
  if (supported.empty()) return {"en", "US"};
  for (const Locale& wanted : preferred) {
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end()) return wanted;
  }
  for (const Locale& wanted : preferred) {
    const auto sameLanguage =
        std::find_if(supported.begin(), supported.end(),
                     [&](const Locale& l) { return l.language == wanted.language; });
    if (sameLanguage != supported.end()) return *sameLanguage;
  }
  return supported.front();
}

TextDirection textDirection(const Locale& locale) {
  static constexpr std::array<std::string_view, 8> kRightToLeft = {"ar", "dv", "fa", "he",
                                                                   "ps", "sd", "ug", "ur"};
  const bool rightToLeft =
      std::find(kRightToLeft.begin(), kRightToLeft.end(), locale.language) != kRightToLeft.end();
  return rightToLeft ? TextDirection::RightToLeft : TextDirection::LeftToRight;
}

}  // namespace ui
