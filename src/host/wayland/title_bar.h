#pragma once

#include <cstdint>
#include <string_view>

#include "raster/draw.h"
#include "ui/values/geometry.h"
#include "ui/values/pixels.h"

namespace host {

// The window's own frame where the compositor draws none (GNOME, weston): a title bar across
// the top with the window's title and a close button, and edges to resize it by, all inside
// the window's own surface, so a click is never lost to a frame not yet drawn. Logical pixels.
inline constexpr int kTitleBarHeight = 32;
inline constexpr int kResizeBorder = 6;  // how far in from the window's edge a press resizes

enum class FramePart { Page, Title, Close, Edge };

// xdg_toplevel's resize edges, as bits.
enum ResizeEdges : std::uint32_t { kEdgeTop = 1, kEdgeBottom = 2, kEdgeLeft = 4, kEdgeRight = 8 };

struct FrameHit {
  FramePart part = FramePart::Page;
  std::uint32_t edges = 0;  // for Edge: which edges the press moves
  friend bool operator==(const FrameHit&, const FrameHit&) = default;
};

// What a press at `at` (surface-local logical pixels) in a window of logical size `window`
// reaches. Without a frame (the compositor's own, or full screen) all of it is the page.
FrameHit frameHit(ui::Point at, ui::Size window, bool framed);

// Paints the bar onto `target` (the window's buffer, channel order ARGB) as `bar` covers it at
// `ratio` device pixels per logical pixel, for a window `windowWidth` logical pixels wide. The
// title is the program's display name, in a small font of its own.
void paintTitleBar(const raster::PixelView& target, ui::PixelRect bar, int windowWidth,
                   double ratio);

}  // namespace host
