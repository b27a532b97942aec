// Tells whether the X server shows a mouse pointer: "shown" when the cursor image it draws has
// any pixel that is not fully transparent, "hidden" when it has none (a program's blank
// cursor). The server draws the cursor apart from the windows, so screenshots never show it.
//
// Usage: cursor_probe   (on $DISPLAY)

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <memory>

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
struct XFreeDeleter {
  void operator()(void* data) const { ::XFree(data); }
};

}  // namespace

int main() {
  const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "cursor_probe: cannot open the display\n");
    return 1;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (!XFixesQueryExtension(display.get(), &eventBase, &errorBase)) {
    std::fprintf(stderr, "cursor_probe: the X server has no XFixes\n");
    return 1;
  }
  const std::unique_ptr<XFixesCursorImage, XFreeDeleter> cursor(
      XFixesGetCursorImage(display.get()));
  if (!cursor) {
    std::fprintf(stderr, "cursor_probe: cannot read the cursor image\n");
    return 1;
  }
  bool visible = false;
  const unsigned long count = static_cast<unsigned long>(cursor->width) * cursor->height;
  // Each pixel is ARGB in an unsigned long; alpha in bits 24 to 31.
  for (unsigned long i = 0; i < count && !visible; ++i) visible = (cursor->pixels[i] >> 24) != 0;
  std::printf("%s %ux%u\n", visible ? "shown" : "hidden", cursor->width, cursor->height);
  return 0;
}
