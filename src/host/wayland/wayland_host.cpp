// The Wayland host: host::Binding's loop on a Wayland compositor, without SDL.
// Implements: the window (wayland_window.*), its pixels in two wl_shm buffers
// (shm_buffers.*), each frame's painted areas as the buffer's damage, frame callbacks that pace
// the motions (a frame is drawn when it is due and the compositor has shown the last one), the
// page laid out at the surface's exact scale (surface_scale.*), our own title bar where the
// compositor draws no frame (title_bar.*), the seat's pointer, touch and keyboard
// (wayland_input.*) with the presenting keys, full screen and the pointer's hiding as on X11,
// the screen-reader bridge (places relative to the window), SIGTERM and SIGINT as a close.
// Does not: use SDL, a GPU or a thread of its own; repeat held keys; draw a shadow round the
// window.

#include "host/wayland/wayland_host.h"

#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/accessibility/bridge.h"
#include "host/binding.h"
#include "host/clock.h"
#include "host/key_actions.h"
#include "host/pointer_hider.h"
#include "host/session.h"
#include "host/wayland/shm_buffers.h"
#include "host/wayland/title_bar.h"
#include "host/wayland/wayland_globals.h"
#include "host/wayland/wayland_input.h"
#include "host/wayland/wayland_window.h"
#include "pictures/asset_folder.h"
#include "pictures/picture_file.h"
#include "raster/pixel_canvas.h"
#include "ui/reports.h"

namespace host {
namespace {

// The .desktop file's name, by which docks find the window's icon.
constexpr const char* kAppId = "pulley";
constexpr ui::PointerId kMouse{-1, 0};
// Touches are told apart from the mouse by this device number; their fingers follow.
constexpr std::int64_t kTouches = 1;
// A frame due within this much is drawn now: poll() counts whole milliseconds.
constexpr ui::Seconds kEarly{0.001};

// Where the program's pictures are, whatever the working directory: beside its file.
std::string programFolder() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  const std::string file(path, static_cast<std::size_t>(length));
  return file.substr(0, file.rfind('/') + 1);
}

// The user's languages, best first, as the C library reads them: LANGUAGE's list, else the
// locale of messages (LC_ALL, LC_MESSAGES, LANG).
std::vector<ui::Locale> preferredLocales() {
  std::string names;
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value && *value) {
      names = value;
      break;
    }
  }
  std::vector<ui::Locale> locales;
  std::string_view rest = names;
  while (!rest.empty()) {
    std::string_view name = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), name.size() + 1));
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") continue;
    const std::size_t underscore = name.find('_');
    locales.push_back(
        {std::string(name.substr(0, underscore)),
         underscore == std::string_view::npos ? "" : std::string(name.substr(underscore + 1))});
  }
  return locales;
}

// What wakes the loop from outside the compositor's connection: a signal, or a screen reader's
// request from the bridge's threads.
int wakeFd = -1;
std::atomic<bool> endRequested = false;

void onEndSignal(int) {
  endRequested = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
}

// A screen reader's requests, queued for the loop.
class BridgeRequests {
 public:
  void push(BridgeRequest request, std::size_t item) {
    {
      const std::lock_guard lock(mutex_);
      queued_.emplace_back(request, item);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd, &one, sizeof one);
  }
  std::vector<std::pair<BridgeRequest, std::size_t>> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(queued_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<BridgeRequest, std::size_t>> queued_;
};

// The program's picture files, made before the Session that reads them.
struct ProgramFiles {
  ProgramFiles() : pictureFiles(pictures::assetFolder(programFolder())), reports(std::cerr) {}
  pictures::PictureFiles pictureFiles;
  ui::StreamReports reports;
};

class WaylandLoop final : private ProgramFiles,
                          private WaylandWindow::Listener,
                          private WaylandInput::Listener {
 public:
  WaylandLoop(WaylandGlobals& globals, ui::Shell shell,
              const WaylandHost::FirstPageSize& firstPageSize)
      : globals_(globals),
        session_(nullptr, raster::ChannelOrder::Argb, pictureFiles, std::move(shell), reports),
        buffers_(globals.shm()),
        window_(globals, kDisplayName, kAppId, firstPageSize, *this),
        input_(globals, window_.surface(), *this),
        bridge_(openLinuxAccessibilityBridge(
            {kDisplayName, 0, programFolder()}, shared_,
            [this](BridgeRequest request, std::size_t item) { requests_.push(request, item); },
            std::cerr)),
        news_(shared_, bridge_.get()) {
    session_.tree().setPreferredLocales(preferredLocales());
    globals_.onOutputsChanged([this] { window_.outputsChanged(); });
  }
  ~WaylandLoop() {
    globals_.onOutputsChanged(nullptr);
    // The bridge's threads call into the queue: they end first.
    bridge_.reset();
  }
  WaylandLoop(const WaylandLoop&) = delete;
  WaylandLoop& operator=(const WaylandLoop&) = delete;

  int run() {
    // The first frame waits for the first configure; a signal ends the wait too.
    while (!window_.configured() && !endRequested) {
      if (!wait(std::nullopt, clockNow())) return lost();
    }
    while (!quit_ && !endRequested) {
      const ui::Seconds now = clockNow();
      std::optional<ui::Seconds> wakeAt = updatePointer(now);
      if (const auto due = frameDue()) {
        if (*due <= now + kEarly) {
          draw(std::max(now, *due));
          continue;
        }
        wakeAt = wakeAt ? std::min(*wakeAt, *due) : *due;
      }
      if (!wait(wakeAt, now)) return lost();
    }
    return 0;
  }

 private:
  // When the next frame is to be drawn: never while nothing changes, and not before the
  // compositor has shown the last one (unless the window was just reconfigured, which asks for
  // a buffer at once) and a buffer is free.
  std::optional<ui::Seconds> frameDue() const {
    if (!buffers_.bufferFree()) return std::nullopt;
    if (reconfigured_) return ui::Seconds{0};
    if (framePending_) return std::nullopt;
    return session_.nextFrameAt();
  }

  // Sleeps until the compositor sends something, the bridge asks, a signal comes or `wakeAt`.
  // False when the connection is lost.
  bool wait(std::optional<ui::Seconds> wakeAt, ui::Seconds now) {
    wl_display& display = globals_.display();
    while (wl_display_prepare_read(&display) != 0) {
      if (wl_display_dispatch_pending(&display) < 0) return false;
    }
    if (wl_display_flush(&display) < 0 && errno != EAGAIN) {
      wl_display_cancel_read(&display);
      return false;
    }
    int timeoutMs = -1;
    if (wakeAt)
      timeoutMs = std::max(0, static_cast<int>(std::ceil((*wakeAt - now).count() * 1000)));
    pollfd fds[] = {{wl_display_get_fd(&display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int ready = poll(fds, 2, timeoutMs);
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP))) {
      if (wl_display_read_events(&display) < 0) return false;
    } else {
      wl_display_cancel_read(&display);
    }
    if (wl_display_dispatch_pending(&display) < 0) return false;
    if (ready > 0 && (fds[1].revents & POLLIN)) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(wakeFd, &count, sizeof count);
      for (const auto& [request, item] : requests_.take()) {
        // A screen reader's press is a tap; its focus shows the ring, as the keyboard's does.
        if (request == BridgeRequest::Press) session_.tree().activateItem(item);
        if (request == BridgeRequest::Focus) session_.tree().setFocus(item, true);
      }
    }
    return true;
  }

  int lost() {
    std::cerr << "pulley: the Wayland compositor closed the connection\n";
    return 1;
  }

  void draw(ui::Seconds now) {
    const SurfaceLayout layout = window_.layout();
    const auto frame = buffers_.acquire(layout.buffer);
    if (!frame) {
      if (!drawFailed_) std::cerr << "pulley: cannot have the window's pixels in shared memory\n";
      drawFailed_ = true;
      quit_ = true;
      return;
    }
    const bool whole = frame->fresh || reconfigured_;
    reconfigured_ = false;
    raster::PixelView page = frame->pixels;
    page.pixels = frame->pixels.row(layout.page.top);
    page.height = layout.page.height;
    raster::PixelCanvas canvas(page, raster::ChannelOrder::Argb, session_.sprites());
    std::vector<ui::PixelRect> damage;
    for (ui::PixelRect area : session_.paintFrame(now, canvas, whole)) {
      area.top += layout.page.top;
      damage.push_back(area);
    }
    if (whole) {
      paintTitleBar(frame->pixels, layout.bar, window_.size().width, layout.ratio);
      damage = {{0, 0, layout.buffer.width, layout.buffer.height}};
    }
    if (!damage.empty()) {
      window_.prepareCommit(layout);
      static constexpr wl_callback_listener kFrameListener = {frameShown};
      frameCallback_.reset(wl_surface_frame(&window_.surface()));
      wl_callback_add_listener(frameCallback_.get(), &kFrameListener, this);
      framePending_ = true;
      buffers_.present(window_.surface(), damage);
      wl_surface_commit(&window_.surface());
    }
    tellBridge(layout);
  }

  static void frameShown(void* self, wl_callback*, std::uint32_t) {
    auto& loop = *static_cast<WaylandLoop*>(self);
    loop.frameCallback_.reset();
    loop.framePending_ = false;
  }

  // The items' places relative to the window (Wayland tells no place on the screen), in
  // logical pixels, the window's own title bar counted.
  void tellBridge(const SurfaceLayout& layout) {
    const double top = window_.size().height - layout.pageSize.height;
    ui::Tree& tree = session_.tree();
    news_.tell(tree.takeAccessibilityNews(), tree.accessibleItems(), tree.pageDescription(),
               tree.locale(), [top](ui::Rect box) {
                 box.top += top;
                 return ui::toPixels(box, 1);
               });
  }

  // Shows or hides the pointer as due; returns when it is next due to hide.
  std::optional<ui::Seconds> updatePointer(ui::Seconds now) {
    hider_.setFullScreen(window_.fullScreen(), now);
    if (hider_.shownAt(now)) {
      // The theme's images come in whole sizes: the next one up at a fractional scale.
      input_.showCursor({pointerHit().edges}, static_cast<int>(std::ceil(window_.scale().ratio())));
    } else {
      input_.hideCursor();
    }
    return hider_.nextHiding(now);
  }

  FrameHit pointerHit() const {
    if (!pointer_) return {};
    const ui::PixelSize size = window_.size();
    return frameHit(*pointer_, {static_cast<double>(size.width), static_cast<double>(size.height)},
                    window_.framed());
  }

  ui::Point onPage(ui::Point at) const {
    const SurfaceLayout layout = window_.layout();
    return {at.x, at.y - (window_.size().height - layout.pageSize.height)};
  }

  // WaylandWindow::Listener
  void windowChanged() override {
    const SurfaceLayout layout = window_.layout();
    session_.setMetrics(layout.pageSize, layout.ratio);
    reconfigured_ = true;
  }
  void closeRequested() override { quit_ = true; }

  // WaylandInput::Listener
  void pointerAt(std::optional<ui::Point> at) override {
    pointer_ = at;
    if (!at) return;
    hider_.pointerMoved(clockNow());
    if (buttonsOnPage_ > 0) session_.tree().pointerMove(kMouse, onPage(*at));
  }

  void pointerButton(std::uint32_t serial, ui::Button button, bool pressed) override {
    if (!pointer_) return;
    const FrameHit hit = pointerHit();
    const bool primary = button == ui::Button::Primary;
    if (pressed) {
      if (hit.part == FramePart::Page) {
        ++buttonsOnPage_;
        session_.tree().pointerDown(kMouse, onPage(*pointer_), button);
      } else if (primary && globals_.seat()) {
        if (hit.part == FramePart::Title) window_.move(*globals_.seat(), serial);
        if (hit.part == FramePart::Edge) window_.resize(*globals_.seat(), serial, hit.edges);
        closePressed_ = hit.part == FramePart::Close;
      }
      return;
    }
    if (buttonsOnPage_ > 0) {
      --buttonsOnPage_;
      if (primary) session_.tree().pointerUp(kMouse, onPage(*pointer_));
    }
    if (primary && closePressed_ && hit.part == FramePart::Close) quit_ = true;
    if (primary) closePressed_ = false;
  }

  void touched(WaylandInput::Touch kind, std::int32_t finger, ui::Point at,
               std::uint32_t serial) override {
    const ui::PointerId pointer{kTouches, finger};
    const auto on = std::find_if(fingers_.begin(), fingers_.end(),
                                 [&](const auto& f) { return f.first == finger; });
    switch (kind) {
      case WaylandInput::Touch::Down: {
        const ui::PixelSize size = window_.size();
        const FrameHit hit =
            frameHit(at, {static_cast<double>(size.width), static_cast<double>(size.height)},
                     window_.framed());
        if (hit.part == FramePart::Page) {
          fingers_.emplace_back(finger, at);
          session_.tree().pointerDown(pointer, onPage(at));
        } else if (globals_.seat()) {
          if (hit.part == FramePart::Title) window_.move(*globals_.seat(), serial);
          if (hit.part == FramePart::Edge) window_.resize(*globals_.seat(), serial, hit.edges);
          if (hit.part == FramePart::Close) quit_ = true;
        }
        break;
      }
      case WaylandInput::Touch::Move:
        if (on == fingers_.end()) break;
        on->second = at;
        session_.tree().pointerMove(pointer, onPage(at));
        break;
      case WaylandInput::Touch::Up:
        if (on == fingers_.end()) break;
        // An ending touch tells no place: it ends where it last was.
        session_.tree().pointerUp(pointer, onPage(on->second));
        fingers_.erase(on);
        break;
      case WaylandInput::Touch::Cancel:
        for (const auto& f : fingers_) session_.tree().pointerCancel({kTouches, f.first});
        fingers_.clear();
        break;
    }
  }

  void keyPressed(const KeyPress& press) override {
    switch (const KeyAction action =
                keyAction(press, KeyHost::Desktop, window_.fullScreen(), session_.blank())) {
      case KeyAction::ToggleFullScreen:
        window_.setFullScreen(!window_.fullScreen());
        break;
      case KeyAction::EnterFullScreen:
        if (!window_.fullScreen()) window_.setFullScreen(true);
        break;
      case KeyAction::LeaveFullScreen:
        window_.setFullScreen(false);
        break;
      default:
        session_.act(action);
        break;
    }
  }

  WaylandGlobals& globals_;
  Session session_;
  ShmBuffers buffers_;
  WaylandWindow window_;
  WaylandInput input_;
  SharedPage shared_;
  BridgeRequests requests_;
  std::unique_ptr<AccessibilityBridge> bridge_;
  BridgeNews news_;
  PointerHider hider_;
  wl::CallbackPtr frameCallback_;
  std::optional<ui::Point> pointer_;  // over the surface, surface-local logical pixels
  std::vector<std::pair<std::int32_t, ui::Point>> fingers_;  // the touches on the page
  int buttonsOnPage_ = 0;
  bool closePressed_ = false;
  bool framePending_ = false;
  bool reconfigured_ = false;
  bool drawFailed_ = false;
  bool quit_ = false;
};

}  // namespace

WaylandHost::WaylandHost(std::unique_ptr<WaylandGlobals> globals) : globals_(std::move(globals)) {}
WaylandHost::~WaylandHost() = default;

std::unique_ptr<WaylandHost> WaylandHost::connect(std::string& why) {
  auto globals = WaylandGlobals::connect(why);
  if (!globals) return nullptr;
  return std::unique_ptr<WaylandHost>(new WaylandHost(std::move(globals)));
}

int WaylandHost::run(ui::Shell shell, const FirstPageSize& firstPageSize) {
  wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd < 0) {
    std::cerr << "pulley: cannot make an event descriptor: " << std::strerror(errno) << '\n';
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  int status = 0;
  {
    WaylandLoop loop(*globals_, std::move(shell), firstPageSize);
    status = loop.run();
  }
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  close(wakeFd);
  wakeFd = -1;
  return status;
}

}  // namespace host
