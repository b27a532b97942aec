/*
 * Picks the theme and the locale in force from the shell's settings and what the host reports,
 * keeping no state.
 */
#include "ui/shell.h"

#include <algorithm>

namespace ui {

const Theme& resolveTheme(const Shell& shell, Appearance hostAppearance) {
  const bool wantsDark =
      shell.themeMode == ThemeMode::Dark ||
      (shell.themeMode == ThemeMode::System && hostAppearance == Appearance::Dark);
  // The reference points into `shell`, so it must not outlive it.
  return wantsDark && shell.darkTheme ? *shell.darkTheme : shell.theme;
}

Locale resolveLocale(const Shell& shell, const std::vector<Locale>& preferred) {
  const auto& supported = shell.supportedLocales;
  if (supported.empty()) return {"en", "US"};
  for (const Locale& wanted : preferred) {
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end()) return wanted;
  }
  // A separate pass, so a later exact match beats an earlier language match: fr-CA, en-US against
  // fr-FR, en-US gives en-US.
  for (const Locale& wanted : preferred) {
    const auto sameLanguage =
        std::find_if(supported.begin(), supported.end(),
                     [&](const Locale& l) { return l.language == wanted.language; });
    if (sameLanguage != supported.end()) return *sameLanguage;
  }
  return supported.front();
}

}  // namespace ui
