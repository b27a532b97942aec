#pragma once

#include "ui/values/pixels.h"

namespace host {

// A place on the desktop in whole logical pixels: SDL's window coordinates with the display's
// scale taken out (displayScale), rounded so that nothing seems roomier than it is.
using DesktopRect = ui::PixelRect;

// How far a window's frame (title bar and borders) reaches out from its drawing area on each
// side, in logical pixels; all zero where the platform does not tell.
struct FrameSize {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The size the first window asks for wherever it fits.
inline constexpr int kPreferredWindowWidth = 1280;
inline constexpr int kPreferredWindowHeight = 720;

// Where the first window's drawing area goes in a display's `usable` area (the taskbar and
// docks left out): kPreferredWindowWidth x kPreferredWindowHeight where that fits with `frame`
// and a small margin all round, else the largest 16:9 size that does (never smaller than a
// sixteenth of the preferred size on a side); the window with its frame centred on `usable`.
DesktopRect firstWindowPlace(const DesktopRect& usable, const FrameSize& frame);

}  // namespace host
