#pragma once

#include <optional>

#include "host/pointer_hider.h"
#include "host/window_session.h"

// SDL's types pass through here by reference only.
struct SDL_Window;
union SDL_Event;

namespace host {

// What makes the desktop window easy to present with: the keys (key_actions.h), full screen
// at the display's size and back to the window's former size and place, and the pointer
// hidden while it rests in full screen.
class Presenting {
 public:
  Presenting(SDL_Window& window, WindowSession& session);
  Presenting(const Presenting&) = delete;
  Presenting& operator=(const Presenting&) = delete;

  // Keys and pointer motion, as they come out of the queue; other events are left alone.
  void handle(const SDL_Event& event, ui::Seconds now);

  // Hides or shows the pointer as due at `now`. Returns when to call again if no event comes
  // first; nothing when only an event can change what is due.
  std::optional<ui::Seconds> update(ui::Seconds now);

 private:
  bool fullScreen() const;
  void setFullScreen(bool fullScreen);

  SDL_Window& window_;
  WindowSession& session_;
  PointerHider pointer_;
  bool pointerShown_ = true;
};

}  // namespace host
