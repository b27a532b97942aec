// Window pixels for X11 (the Linux desktop, and XWayland): MIT-SHM shared memory of our own.
// Implements: an XImage in a shared segment kept across resizes (grown, never shrunk), shown
// one painted area at a time with XShmPutImage, painting held until the server has read the
// last frame.
// Does not: handle visuals other than 32 bits with the painter's channel order, or a server on
// another machine (both fall back to SdlSurfacePixels); Wayland's own protocol.

#include "host/pixels/x11_shared_pixels.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <vector>

namespace host {
namespace {

// XShmAttach fails with BadAccess when the server cannot map the segment (it runs on another
// machine); Xlib reports that through a process-wide handler.
bool attachRefused = false;
int noteRefusal(Display*, XErrorEvent* error) {
  if (error->error_code == BadAccess) attachRefused = true;
  return 0;
}

class X11SharedPixels final : public WindowPixels {
 public:
  X11SharedPixels(SDL_Window& window, Display* display, ::Window xwindow, Visual* visual, int depth,
                  raster::ChannelOrder order)
      : window_(window),
        display_(display),
        xwindow_(xwindow),
        visual_(visual),
        depth_(depth),
        order_(order) {
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = XCreateGC(display_, xwindow_, GCGraphicsExposures, &values);
  }
  ~X11SharedPixels() override {
    releaseImage();
    releaseSegment();
    if (gc_) XFreeGC(display_, gc_);
  }
  X11SharedPixels(const X11SharedPixels&) = delete;
  X11SharedPixels& operator=(const X11SharedPixels&) = delete;

  bool ready() const { return gc_ != nullptr; }

  std::optional<Frame> acquire() override {
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(&window_, &width, &height);
    if (width <= 0 || height <= 0) return std::nullopt;
    const ui::PixelSize size{width, height};
    if (!image_ || size != size_) {
      const std::size_t bytes =
          static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
      if (bytes > capacity_ && !grow(bytes)) return std::nullopt;
      releaseImage();
      image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap,
                               segment_.shmaddr, &segment_, static_cast<unsigned>(width),
                               static_cast<unsigned>(height));
      if (!image_ || image_->bytes_per_line != width * 4) {
        SDL_SetError("X11 shared memory: unexpected image layout");
        releaseImage();
        return std::nullopt;
      }
      size_ = size;
      fresh_ = true;
    }
    const raster::PixelView view{reinterpret_cast<std::uint32_t*>(segment_.shmaddr), width, height,
                                 width};
    return Frame{view, order_, fresh_};
  }

  void present(std::span<const ui::PixelRect> areas) override {
    if (!image_ || areas.empty()) return;
    for (const ui::PixelRect& area : areas) {
      const ui::PixelRect shown = ui::intersection(area, {0, 0, size_->width, size_->height});
      if (shown.empty()) continue;
      XShmPutImage(display_, xwindow_, gc_, image_, shown.left, shown.top, shown.left, shown.top,
                   static_cast<unsigned>(shown.width), static_cast<unsigned>(shown.height), False);
    }
    // The server reads the pixels while it draws them; the next frame may paint over them only
    // once it is done.
    XSync(display_, False);
    fresh_ = false;
  }

 private:
  // Memory for at least `bytes`, in a new segment that both sides have mapped.
  bool grow(std::size_t bytes) {
    releaseImage();
    releaseSegment();
    segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment_.shmid < 0) return SDL_SetError("X11 shared memory: shmget failed") == 0;
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    // Removed now, so the system frees it once both sides let go, however this process ends.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      segment_.shmaddr = nullptr;
      return SDL_SetError("X11 shared memory: shmat failed") == 0;
    }
    attachRefused = false;
    const auto previous = XSetErrorHandler(noteRefusal);
    XShmAttach(display_, &segment_);
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (attachRefused) {
      shmdt(segment_.shmaddr);
      segment_.shmaddr = nullptr;
      return SDL_SetError("X11 shared memory: the server cannot attach it") == 0;
    }
    attached_ = true;
    capacity_ = bytes;
    return true;
  }

  void releaseImage() {
    if (!image_) return;
    image_->data = nullptr;  // the segment's, not the image's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  void releaseSegment() {
    if (attached_) {
      XShmDetach(display_, &segment_);
      XSync(display_, False);
      attached_ = false;
    }
    if (segment_.shmaddr) shmdt(segment_.shmaddr);
    segment_ = {};
    capacity_ = 0;
  }

  SDL_Window& window_;
  Display* display_;
  ::Window xwindow_;
  Visual* visual_;
  int depth_;
  raster::ChannelOrder order_;
  GC gc_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  std::size_t capacity_ = 0;
  XImage* image_ = nullptr;
  bool fresh_ = false;
};

}  // namespace

std::unique_ptr<WindowPixels> openX11SharedPixels(SDL_Window& window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(&window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  if (!XShmQueryExtension(display)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return nullptr;
  // 32 bits a pixel with the colour bytes where the painter puts them; other visuals (16-bit
  // colour, say) are left to SDL, which converts.
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int found = 0;
  XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &found);
  if (!visual) return nullptr;
  std::optional<raster::ChannelOrder> order;
  if (visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF) {
    order = raster::ChannelOrder::Argb;
  } else if (visual->red_mask == 0xFF && visual->green_mask == 0xFF00 &&
             visual->blue_mask == 0xFF0000) {
    order = raster::ChannelOrder::Abgr;
  }
  XFree(visual);
  if (!order || (attributes.depth != 24 && attributes.depth != 32)) return nullptr;
  auto pixels = std::make_unique<X11SharedPixels>(window, display, info.info.x11.window,
                                                  attributes.visual, attributes.depth, *order);
  if (!pixels->ready()) return nullptr;
  return pixels;
}

}  // namespace host
