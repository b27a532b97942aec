/*
 * Reads the Windows high-contrast setting and, when it is on, packs two system colours as opaque
 * ARGB; a failed query counts as off.
 */
#include "host/desktop/system_colors.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace host {

std::optional<ui::FocusColors> systemFocusColors() {
#ifdef _WIN32
  HIGHCONTRASTW contrast{};
  contrast.cbSize = sizeof contrast;
  if (!SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) ||
      !(contrast.dwFlags & HCF_HIGHCONTRASTON)) {
    return std::nullopt;
  }
  // COLORREF is 0x00BBGGRR.
  const auto argb = [](COLORREF c) {
    // COLORREF 0x00D77800 has red 0x00, green 0x78 and blue 0xD7, and becomes 0xFF0078D7.
    return ui::Color{0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)};
  };
  return ui::FocusColors{argb(GetSysColor(COLOR_HIGHLIGHT)),
                         argb(GetSysColor(COLOR_HIGHLIGHTTEXT))};
#else
  return std::nullopt;
#endif
}

}  // namespace host
