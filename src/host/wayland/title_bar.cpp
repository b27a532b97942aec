#include "host/wayland/title_bar.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "host/binding.h"

namespace host {
namespace {

// Letters five dots wide and seven high, a row a byte (the top five bits, leftmost first):
// only those of the title, since the bar shows nothing else.
struct Glyph {
  char letter;
  std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'u', {0b00000, 0b00000, 0b10001, 0b10001, 0b10001, 0b10011, 0b01101}},
    {'l', {0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'e', {0b00000, 0b00000, 0b01110, 0b10001, 0b11111, 0b10000, 0b01110}},
    {'y', {0b00000, 0b00000, 0b10001, 0b10001, 0b01111, 0b00001, 0b01110}},
};

constexpr const Glyph* glyphOf(char letter) {
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.letter == letter) return &glyph;
  }
  return nullptr;
}

constexpr bool fontCovers(std::string_view text) {
  for (const char letter : text) {
    if (!glyphOf(letter)) return false;
  }
  return true;
}
static_assert(fontCovers(kDisplayName), "the title bar's font lacks a letter of the title");

constexpr std::uint32_t kBarColor = 0xFFEBEBEB;
constexpr std::uint32_t kInkColor = 0xFF303030;
constexpr std::uint32_t kLineColor = 0xFFC4C4C4;  // the bar's lower edge, against the page
constexpr int kDot = 2;                           // logical pixels per dot of the font
constexpr int kAdvance = 6 * kDot;                // a letter and the gap after it
constexpr int kCrossSize = 12;                    // the close button's cross

int device(double logical, double ratio) {
  return static_cast<int>(std::lround(logical * ratio));
}

// Fills the logical rectangle, snapped to device pixels as the page's boxes are.
void fillLogical(const raster::PixelView& target, ui::Rect area, double ratio, std::uint32_t color,
                 ui::PixelRect clip) {
  raster::fill(target, ui::intersection(ui::toPixels(area, ratio), clip), color);
}

}  // namespace

FrameHit frameHit(ui::Point at, ui::Size window, bool framed) {
  if (!framed) return {};
  std::uint32_t edges = 0;
  if (at.x < kResizeBorder) edges |= kEdgeLeft;
  if (at.x >= window.width - kResizeBorder) edges |= kEdgeRight;
  if (at.y < kResizeBorder) edges |= kEdgeTop;
  if (at.y >= window.height - kResizeBorder) edges |= kEdgeBottom;
  if (edges) return {FramePart::Edge, edges};
  if (at.y >= kTitleBarHeight) return {};
  if (at.x >= window.width - kTitleBarHeight) return {FramePart::Close, 0};
  return {FramePart::Title, 0};
}

void paintTitleBar(const raster::PixelView& target, ui::PixelRect bar, int windowWidth,
                   double ratio) {
  if (bar.empty()) return;
  raster::fill(target, bar, kBarColor);
  const int line = std::max(1, device(1, ratio));
  raster::fill(target, {bar.left, bar.bottom() - line, bar.width, line}, kLineColor);

  const std::string_view title = kDisplayName;
  const double titleWidth = static_cast<double>(title.size()) * kAdvance - kDot;
  const double left = std::floor((windowWidth - titleWidth) / 2);
  const double top = (kTitleBarHeight - 7 * kDot) / 2.0;
  for (std::size_t i = 0; i < title.size(); ++i) {
    const Glyph& glyph = *glyphOf(title[i]);
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (!(glyph.rows[row] & (0b10000 >> column))) continue;
        fillLogical(target,
                    {left + static_cast<double>(i) * kAdvance + column * kDot, top + row * kDot,
                     kDot, kDot},
                    ratio, kInkColor, bar);
      }
    }
  }

  // The close button's cross: one device row at a time, two strokes meeting in the middle.
  const double crossLeft = windowWidth - (kTitleBarHeight + kCrossSize) / 2.0;
  const double crossTop = (kTitleBarHeight - kCrossSize) / 2.0;
  const ui::PixelRect box = ui::toPixels({crossLeft, crossTop, kCrossSize, kCrossSize}, ratio);
  const int stroke = std::max(1, device(1.5, ratio));
  for (int y = 0; y < box.height; ++y) {
    const int along = box.height > 1 ? y * (box.width - stroke) / (box.height - 1) : 0;
    const ui::PixelRect strokes[] = {{box.left + along, box.top + y, stroke, 1},
                                     {box.right() - stroke - along, box.top + y, stroke, 1}};
    for (const ui::PixelRect& s : strokes)
      raster::fill(target, ui::intersection(s, bar), kInkColor);
  }
}

}  // namespace host
