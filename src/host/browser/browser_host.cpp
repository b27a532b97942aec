// The browser host: host::Binding for a web page, built with emscripten; the page's canvas is
// the window.
// Implements: a step at each of the browser's animation frames while something moves and none
// scheduled at rest (input and resizes wake the loop again); the activation keys, read by the
// program itself so the browser keeps every other key.
// Does not: full screen or its keys (the browser's own); window placement or display scale
// (the page's style sheet and the device's pixel ratio decide); follow a change of the pixel
// ratio that comes without a resize; block in the loop (no ASYNCIFY).

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <iostream>
#include <optional>

#include "host/binding.h"
#include "host/clock.h"
#include "host/key_actions.h"
#include "host/pixels/browser_pixels.h"
#include "host/window_session.h"
#include "sdl/handles.h"

namespace host {
namespace {

// What lives as long as the page.
struct Page {
  sdl::WindowPtr window;
  BrowserPixels pixels;
  std::optional<WindowSession> session;
  bool running = true;

  void pause() {
    if (!running) return;
    emscripten_pause_main_loop();
    running = false;
  }
  void resume() {
    if (running) return;
    emscripten_resume_main_loop();
    running = true;
  }
};

// Called by SDL as each event is queued, from the browser's own event handlers.
int SDLCALL wake(void* pagePointer, SDL_Event* event) {
  Page& page = *static_cast<Page*>(pagePointer);
  if (event->type == SDL_WINDOWEVENT) page.session->windowChanged(event->window);
  page.resume();
  return 1;
}

// Called by the browser as a key goes down anywhere in the page. Returns whether the key was
// ours, which keeps the browser from acting on it too (scrolling at Space, say).
EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void* pagePointer) {
  const KeyPress press{keyOfDom(event->key), event->ctrlKey != 0,  event->altKey != 0,
                       event->metaKey != 0,  event->shiftKey != 0, event->repeat != 0};
  Page& page = *static_cast<Page*>(pagePointer);
  if (!page.session->act(keyAction(press, kThisKeyHost, false, page.session->blank()))) {
    return EM_FALSE;
  }
  page.resume();
  return EM_TRUE;
}

// SDL's own key handlers call preventDefault on every function key and every Ctrl shortcut
// they see, whether the program uses the key or not, which would take F5, F11, Ctrl+R and the
// like away from the browser. The program needs none of SDL's key events, so those handlers
// give way to one that claims only the keys it uses.
void readKeysOurselves(Page& page) {
  const char* const target = EMSCRIPTEN_EVENT_TARGET_WINDOW;  // where SDL listens by default
  // Without a callback, these remove every handler of that kind on that target.
  emscripten_set_keydown_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_keyup_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_keypress_callback(target, nullptr, EM_FALSE, nullptr);
  emscripten_set_keydown_callback(target, &page, EM_FALSE, keyDown);
}

void step(void* pagePointer) {
  Page& page = *static_cast<Page*>(pagePointer);
  WindowSession& session = *page.session;
  SDL_Event event;
  while (SDL_PollEvent(&event)) session.handle(event);
  if (session.wantsFrame()) session.drawFrame(clockNow());
  if (!session.wantsFrame()) page.pause();
}

int fail(const char* what) {
  std::cerr << "pulley: " << what << ": " << SDL_GetError() << '\n';
  return 1;
}

}  // namespace

Binding::Binding() {
  // Mouse clicks must not come back a second time as synthesized touches.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  ok_ = SDL_Init(SDL_INIT_VIDEO) == 0;
}

// Not reached while the page lives: run() hands the page to the browser for good.
Binding::~Binding() = default;

int Binding::run(ui::Shell shell) {
  if (!ok_) return fail("cannot start");
  Page page;
  // The canvas is sized by the page's style sheet (the whole viewport); SDL takes that size,
  // and with high DPI allowed keeps the canvas's pixels at the device's ratio to it.
  page.window.reset(SDL_CreateWindow(kDisplayName, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     1280, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (!page.window) return fail("cannot use the page's canvas");
  const auto first = page.pixels.acquire();
  if (!first) return fail("cannot draw on the page's canvas");
  page.session.emplace(*page.window, page.pixels, first->order, std::move(shell), std::cerr);
  page.session->drawFrame(clockNow());
  page.session->showAll();
  SDL_AddEventWatch(wake, &page);
  readKeysOurselves(page);
  // Driven by the browser's animation frames, and paused whenever nothing moves. This does not
  // return: the browser takes over, and `page`, on this stack, stays as long as the page does.
  emscripten_set_main_loop_arg(step, &page, 0, 1);
  return 0;
}

}  // namespace host
