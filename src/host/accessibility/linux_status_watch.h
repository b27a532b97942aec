#pragma once

// Whether assistive technology is on, as the desktop's accessibility bus launcher says on the
// session bus (org.a11y.Status: IsEnabled, ScreenReaderEnabled), watched on a thread of its own
// with libdbus, which SDL already loads.

#include <functional>
#include <ostream>
#include <thread>

namespace host::atk {

class StatusWatch {
 public:
  // Calls `turnedOn` once, on the watch's thread, when assistive technology is on (at once if it
  // already is), then stops watching. Without a session bus it reports one line on `reports` and
  // watches nothing.
  StatusWatch(std::function<void()> turnedOn, std::ostream& reports);
  ~StatusWatch();
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

 private:
  void run();

  std::function<void()> turnedOn_;
  std::ostream& reports_;
  int wake_ = -1;  // an eventfd that ends the watch
  std::thread thread_;
};

}  // namespace host::atk
