#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/shell.h"
#include "ui/values/pixels.h"

namespace host {

class WaylandGlobals;

// pulley's own host on a Wayland compositor, with no SDL: the same Session as on X11, its
// frames painted into wl_shm buffers at the exact device size and paced by the compositor's
// frame callbacks, so that nothing runs at rest.
class WaylandHost {
 public:
  // The compositor the environment names, if it answers with what the window needs; null
  // otherwise, `why` then saying in a few words what it lacked (empty when none answered).
  static std::unique_ptr<WaylandHost> connect(std::string& why);
  ~WaylandHost();
  WaylandHost(const WaylandHost&) = delete;
  WaylandHost& operator=(const WaylandHost&) = delete;

  // The first page's size in logical pixels, for `room` to fit in (none when the compositor
  // tells none) with a title bar of `barHeight` above it.
  using FirstPageSize =
      std::function<ui::PixelSize(std::optional<ui::PixelSize> room, int barHeight)>;

  // Opens the window for `shell`, its page as `firstPageSize` says until the compositor or
  // the user sizes it, and runs it until it is closed or the process is asked to end
  // (SIGTERM, SIGINT). Returns the exit status: 0, or 1 after a one-line message on stderr
  // when the compositor goes away or the window cannot be drawn.
  int run(ui::Shell shell, const FirstPageSize& firstPageSize);

 private:
  explicit WaylandHost(std::unique_ptr<WaylandGlobals> globals);
  std::unique_ptr<WaylandGlobals> globals_;
};

}  // namespace host
