#include "host/desktop/presenting.h"

#include <SDL.h>

#include <iostream>

#include "host/key_actions.h"
#include "host/sdl_keys.h"

namespace host {
namespace {

// On Windows Alt+Enter toggles full screen too, as in many Windows programs.
#ifdef _WIN32
constexpr KeyHost kDesktopKeys = KeyHost::WindowsDesktop;
#else
constexpr KeyHost kDesktopKeys = KeyHost::Desktop;
#endif

}  // namespace

Presenting::Presenting(SDL_Window& window, WindowSession& session)
    : window_(window), session_(session) {}

// SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test holds for the mode setFullScreen
// asks for.
bool Presenting::fullScreen() const {
  return (SDL_GetWindowFlags(&window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Presenting::setFullScreen(bool fullScreen) {
  // The display's own size and mode: no mode change, so nothing flickers and other windows
  // stay where they are. The new size reaches the session as any resize does.
  if (SDL_SetWindowFullscreen(&window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    std::cerr << "pulley: cannot " << (fullScreen ? "enter" : "leave")
              << " full screen: " << SDL_GetError() << '\n';
  }
}

void Presenting::handle(const SDL_Event& event, ui::Seconds now) {
  switch (event.type) {
    case SDL_KEYDOWN:
      switch (const KeyAction action =
                  keyAction(keyPressOf(event.key), kDesktopKeys, fullScreen(), session_.blank())) {
        case KeyAction::ToggleFullScreen:
          setFullScreen(!fullScreen());
          break;
        case KeyAction::EnterFullScreen:
          if (!fullScreen()) setFullScreen(true);
          break;
        case KeyAction::LeaveFullScreen:
          setFullScreen(false);
          break;
        default:
          session_.act(action);
          break;
      }
      break;
    case SDL_MOUSEMOTION:
      pointer_.pointerMoved(now);
      break;
    default:
      break;
  }
}

std::optional<ui::Seconds> Presenting::update(ui::Seconds now) {
  // Must come before shownAt: a change of mode restarts the rest, so full screen entered at 10 s
  // hides the pointer at 13 s, even if it had long been still.
  pointer_.setFullScreen(fullScreen(), now);
  const bool shown = pointer_.shownAt(now);
  if (shown != pointerShown_) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointerShown_ = shown;
  }
  return pointer_.nextHiding(now);
}

}  // namespace host
