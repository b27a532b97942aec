#include "host/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

constexpr std::size_t kBytesPerPixel = 4;
// Past this many areas the stale buffer is brought up to date whole: cheaper than many copies.
constexpr std::size_t kMostStaleAreas = 16;

std::size_t bytesOf(ui::PixelSize size) {
  return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
         kBytesPerPixel;
}

}  // namespace

ShmBuffers::~ShmBuffers() {
  for (Buffer& b : buffers_) b.buffer.reset();
  pool_.reset();
  if (memory_) munmap(memory_, capacity_);
}

void ShmBuffers::released(void* buffer, wl_buffer*) {
  static_cast<Buffer*>(buffer)->busy = false;
}

bool ShmBuffers::resize(ui::PixelSize size) {
  const std::size_t bytes = bytesOf(size);
  for (Buffer& b : buffers_) b = Buffer{};
  shown_ = -1;
  if (bytes * 2 > capacity_) {
    // Pages of the pool are only taken as they are first painted: the second buffer costs
    // nothing until the compositor holds on to the first.
    pool_.reset();
    if (memory_) munmap(memory_, capacity_);
    memory_ = nullptr;
    capacity_ = 0;
    const int fd = memfd_create("pulley-window", MFD_CLOEXEC);
    if (fd < 0) return false;
    const std::size_t want = bytes * 2;
    void* mapped = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(want)) == 0) {
      mapped = mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (mapped == MAP_FAILED) {
      close(fd);
      return false;
    }
    pool_.reset(wl_shm_create_pool(&shm_, fd, static_cast<std::int32_t>(want)));
    close(fd);
    memory_ = mapped;
    capacity_ = want;
  }
  static constexpr wl_buffer_listener kListener = {released};
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    b.offset = i * bytes;
    b.buffer.reset(wl_shm_pool_create_buffer(
        pool_.get(), static_cast<std::int32_t>(b.offset), size.width, size.height,
        static_cast<std::int32_t>(size.width * kBytesPerPixel), WL_SHM_FORMAT_XRGB8888));
    wl_buffer_add_listener(b.buffer.get(), &kListener, &b);
  }
  size_ = size;
  return true;
}

raster::PixelView ShmBuffers::viewOf(const Buffer& buffer) const {
  auto* pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory_) + buffer.offset);
  return {pixels, size_.width, size_.height, size_.width};
}

bool ShmBuffers::bufferFree() const {
  return !pool_ ||
         std::any_of(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return !b.busy; });
}

int ShmBuffers::buffersUsed() const {
  return static_cast<int>(
      std::count_if(buffers_.begin(), buffers_.end(), [](const Buffer& b) { return b.touched; }));
}

void ShmBuffers::bringUpToDate(Buffer& buffer) {
  if (shown_ < 0 || &buffers_[static_cast<std::size_t>(shown_)] == &buffer) return;
  const raster::PixelView from = viewOf(buffers_[static_cast<std::size_t>(shown_)]);
  const raster::PixelView to = viewOf(buffer);
  if (buffer.stale.size() > kMostStaleAreas) buffer.stale = {{0, 0, size_.width, size_.height}};
  for (const ui::PixelRect& stale : buffer.stale) {
    const ui::PixelRect area = ui::intersection(stale, {0, 0, size_.width, size_.height});
    for (int y = area.top; y < area.bottom(); ++y) {
      std::memcpy(to.row(y) + area.left, from.row(y) + area.left,
                  static_cast<std::size_t>(area.width) * kBytesPerPixel);
    }
  }
  buffer.stale.clear();
}

std::optional<ShmBuffers::Frame> ShmBuffers::acquire(ui::PixelSize size) {
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  if (!pool_ || size != size_) {
    if (!resize(size)) return std::nullopt;
  }
  // The one shown last first: it needs no bringing up to date.
  int chosen = -1;
  if (shown_ >= 0 && !buffers_[static_cast<std::size_t>(shown_)].busy) chosen = shown_;
  for (int i = 0; chosen < 0 && i < static_cast<int>(buffers_.size()); ++i) {
    if (!buffers_[static_cast<std::size_t>(i)].busy) chosen = i;
  }
  if (chosen < 0) return std::nullopt;
  Buffer& buffer = buffers_[static_cast<std::size_t>(chosen)];
  acquired_ = chosen;
  // Nothing shown yet at this size: paint it all. Else a buffer never painted takes the shown
  // one's pixels whole, and one painted before takes what changed since.
  if (shown_ < 0) return Frame{viewOf(buffer), true};
  if (!buffer.touched) buffer.stale = {{0, 0, size_.width, size_.height}};
  bringUpToDate(buffer);
  return Frame{viewOf(buffer), false};
}

void ShmBuffers::present(wl_surface& surface, std::span<const ui::PixelRect> painted) {
  if (acquired_ < 0) return;
  Buffer& buffer = buffers_[static_cast<std::size_t>(acquired_)];
  buffer.touched = true;
  buffer.busy = true;
  for (Buffer& other : buffers_) {
    if (&other == &buffer || !other.touched) continue;
    other.stale.insert(other.stale.end(), painted.begin(), painted.end());
  }
  wl_surface_attach(&surface, buffer.buffer.get(), 0, 0);
  for (const ui::PixelRect& area : painted) {
    wl_surface_damage_buffer(&surface, area.left, area.top, area.width, area.height);
  }
  shown_ = acquired_;
  acquired_ = -1;
}

}  // namespace host
