#pragma once

#include <string>

#include "host/session.h"

namespace host {

// The page around the canvas (web/index.html.in), for assistive technology and the keyboard:
// a real button over each tap target (the browser's tab stops, their focus the program's
// focus), the scene's description on the canvas, its news in a live region, and the system's
// focus colours under forced colours. The buttons take no pointer input (a tap goes to the
// canvas and the program's own hit test) and draw nothing (the program draws the one focus
// ring). What they report back arrives at the pulley* functions of browser_host.cpp.
class PageItems {
 public:
  // Gives the canvas its role, shows the heading, hides the loading note, and starts following
  // the forced colours and the device's pixel ratio: once the first frame is on the screen.
  void join();
  // Hands what changed for assistive technology on to the page; after each drawn frame, as the
  // items are those the frame laid out.
  void tell(Session& session);

 private:
  std::string toldDescription_;
};

}  // namespace host
