#include "host/desktop/window_place.h"

#include <algorithm>

namespace host {
namespace {

// Clear of the screen's edges and of whatever sits beside the usable area.
constexpr int kMargin = 16;
constexpr int kSmallestWidth = kPreferredWindowWidth / 16;
constexpr int kSmallestHeight = kPreferredWindowHeight / 16;

}  // namespace

DesktopRect firstWindowPlace(const DesktopRect& usable, const FrameSize& frame) {
  const int top = std::max(frame.top, 0);
  const int left = std::max(frame.left, 0);
  const int bottom = std::max(frame.bottom, 0);
  const int right = std::max(frame.right, 0);
  const int roomWidth = usable.width - 2 * kMargin - left - right;
  const int roomHeight = usable.height - 2 * kMargin - top - bottom;

  int width = kPreferredWindowWidth;
  int height = kPreferredWindowHeight;
  if (width > roomWidth || height > roomHeight) {
    // Whichever side runs out of room first sets the size; the other follows at 16:9.
    if (roomWidth * kPreferredWindowHeight <= roomHeight * kPreferredWindowWidth) {
      width = roomWidth;
      height = roomWidth * kPreferredWindowHeight / kPreferredWindowWidth;
    } else {
      height = roomHeight;
      width = roomHeight * kPreferredWindowWidth / kPreferredWindowHeight;
    }
    width = std::max(width, kSmallestWidth);
    height = std::max(height, kSmallestHeight);
  }
  return {usable.left + (usable.width - (left + width + right)) / 2 + left,
          usable.top + (usable.height - (top + height + bottom)) / 2 + top, width, height};
}

}  // namespace host
