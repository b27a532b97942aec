#pragma once

#include <wayland-client.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "host/wayland/wayland_handles.h"
#include "raster/draw.h"
#include "ui/values/pixels.h"

namespace host {

// A window's pixels in wl_shm buffers: two at most, in one pool of shared memory, reused frame
// after frame. The one shown last is painted again while the compositor has let go of it (a
// compositor that copies at once needs no other); else the other one, first brought up to date
// with what was painted since it was shown. A new pool only when the window grows past it.
class ShmBuffers {
 public:
  explicit ShmBuffers(wl_shm& shm) : shm_(shm) {}
  ~ShmBuffers();
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  struct Frame {
    raster::PixelView pixels;  // XRGB, channel order raster::ChannelOrder::Argb
    bool fresh;                // content undefined: paint all of it
  };
  // A buffer of `size` to paint the next frame into, holding what the surface shows now (unless
  // fresh); nothing when both are still the compositor's (wait for a release: see
  // onReleased) or the memory cannot be had. Call present() before acquiring again.
  std::optional<Frame> acquire(ui::PixelSize size);
  // Attaches the buffer acquired last to `surface` with `painted` (device pixels) as its
  // damage; the caller commits.
  void present(wl_surface& surface, std::span<const ui::PixelRect> painted);
  // Whether acquire() would find a buffer now.
  bool bufferFree() const;
  // How many buffers have been given pixels: 1 where the compositor always lets go in time.
  int buffersUsed() const;

 private:
  struct Buffer {
    wl::BufferPtr buffer;
    std::size_t offset = 0;
    bool busy = false;                 // the compositor's until it releases it
    bool touched = false;              // its pixels hold a frame of the present size
    std::vector<ui::PixelRect> stale;  // painted in the other one since this one was shown
  };
  static void released(void* buffer, wl_buffer*);
  bool resize(ui::PixelSize size);
  raster::PixelView viewOf(const Buffer& buffer) const;
  void bringUpToDate(Buffer& buffer);

  wl_shm& shm_;
  wl::ShmPoolPtr pool_;
  void* memory_ = nullptr;
  std::size_t capacity_ = 0;
  ui::PixelSize size_;
  std::array<Buffer, 2> buffers_;
  int shown_ = -1;     // the buffer the surface shows, if any
  int acquired_ = -1;  // the buffer painted now, if any
};

}  // namespace host
