#pragma once

// Whether assistive technology is on, as the desktop's accessibility bus launcher says on the
// session bus (org.a11y.Status: IsEnabled, ScreenReaderEnabled), and when that launcher comes
// back after it went away; watched on a thread of its own with libdbus, which SDL already loads.

#include <functional>
#include <ostream>
#include <thread>

namespace host::atk {

class StatusWatch {
 public:
  struct Calls {
    // Once, when assistive technology is on (at once if it already is).
    std::function<void()> turnedOn;
    // After `turnedOn`, each time a launcher takes the bus name anew, once it has its
    // accessibility bus up: a bridge on the old bus has to register again.
    std::function<void()> launcherReturned;
  };

  // Both calls come on the watch's thread. Without a session bus it reports one line on
  // `reports` and watches nothing. Nothing on the bus can hold up the destructor: the watch
  // never waits for an answer but in poll(), which the destructor wakes.
  StatusWatch(Calls calls, std::ostream& reports);
  ~StatusWatch();
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

 private:
  void run();

  Calls calls_;
  std::ostream& reports_;
  int wake_ = -1;  // an eventfd that ends the watch
  std::thread thread_;
};

}  // namespace host::atk
