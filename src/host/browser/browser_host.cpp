// The browser host: host::Binding for a web page, built with emscripten; the page's canvas is
// the window.
// Implements: a step at each of the browser's animation frames while something moves and none
// scheduled at rest (input and resizes wake the loop again); the activation keys, read by the
// program itself so the browser keeps every other key; for assistive technology and the
// keyboard, a real button over each tap target (the browser's tab stops, their focus the
// program's focus), the scene's description on the canvas, its news in a live region, and the
// system's focus colours under forced colours.
// Also follows a change of the device's pixel ratio that comes without a resize (the window
// moved to a screen of another density).
// Does not: full screen or its keys (the browser's own); window placement or display scale
// (the page's style sheet and the device's pixel ratio decide); block in the loop (no
// ASYNCIFY).

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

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
  std::string toldDescription;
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

// --- The page around the canvas (web/index.html.in), for assistive technology and the keyboard.
// The buttons take no pointer input: a tap goes to the canvas and the program's own hit test,
// as it does without them. They draw nothing either: the program draws the one focus ring.

// The page whose buttons call back into the program; there is one.
Page* thePage = nullptr;

// Left as written: clang-format would split JavaScript's arrows.
// clang-format off

// Gives the canvas its role and reads the system's focus colours now and whenever forced
// colours are turned on or off. Colours are handed over as 0xAARRGGBB.
EM_JS(void, joinPage, (), {
  const page = {
    buttons: [],
    syncing: false,
    holder: document.getElementById("items"),
    status: document.getElementById("status"),
  };
  Module["pulleyPage"] = page;
  Module["canvas"].setAttribute("role", "img");
  document.getElementById("note").hidden = true;
  const probe = document.createElement("span");
  probe.hidden = true;
  probe.style.forcedColorAdjust = "none";
  document.body.appendChild(probe);
  const argb = (name) => {
    probe.style.color = name;
    const color = getComputedStyle(probe).color;
    const [r, g, b] = color.slice(color.indexOf("(") + 1, -1).split(",").map(Number);
    return (0xFF000000 | (r << 16) | (g << 8) | b) | 0;
  };
  const forced = matchMedia("(forced-colors: active)");
  const readColours = () => {
    if (forced.matches) {
      _pulleyForcedColors(1, argb("Highlight"), argb("HighlightText"));
    } else {
      _pulleyForcedColors(0, 0, 0);
    }
  };
  forced.addEventListener("change", readColours);
  readColours();
  // A window moved to a screen of another density changes the pixel ratio but not the
  // viewport, and browsers send no resize. SDL re-reads the ratio and the canvas's size only at
  // a resize, and the layout then picks the pictures for the new ratio: so a change of the
  // ratio is handed to it as one. The query matches the ratio it was made for only, so a new
  // one is made at each change.
  const followRatio = () => {
    matchMedia("(resolution: " + devicePixelRatio + "dppx)").addEventListener("change", () => {
      dispatchEvent(new Event("resize"));
      followRatio();
    }, {once: true});
  };
  followRatio();
});

EM_JS(void, describePage, (const char* description),
      { Module["canvas"].setAttribute("aria-label", UTF8ToString(description)); });

// Button `index` as the program's item: made on first use, with the focus and click handlers
// that tell the program. A focus the program itself moved (`syncing`) is not told back.
EM_JS(void, showItem,
      (int index, const char* name, int pressed, double left, double top, double width,
       double height),
      {
        const page = Module["pulleyPage"];
        let button = page.buttons[index];
        if (!button) {
          button = document.createElement("button");
          button.type = "button";
          button.className = "item";
          button.addEventListener("focus", () => {
            if (!page.syncing) _pulleyItemFocused(index, button.matches(":focus-visible"));
          });
          button.addEventListener("blur", (event) => {
            if (!page.syncing && !page.buttons.includes(event.relatedTarget)) {
              _pulleyItemFocused(-1, 0);
            }
          });
          button.addEventListener("click", () => _pulleyItemPressed(index));
          page.holder.appendChild(button);
          page.buttons[index] = button;
        }
        button.setAttribute("aria-label", UTF8ToString(name));
        button.setAttribute("aria-pressed", pressed ? "true" : "false");
        const style = button.style;
        style.left = left + "px";
        style.top = top + "px";
        style.width = width + "px";
        style.height = height + "px";
      });

// Drops the buttons past `count` and puts the page's focus where the program's is (a tap
// moves it), unless the window is in the background, where the page keeps its focus for the
// window's return.
EM_JS(void, finishItems, (int count, int focused), {
  const page = Module["pulleyPage"];
  while (page.buttons.length > count) page.buttons.pop().remove();
  const active = page.buttons.indexOf(document.activeElement);
  if (active == focused || !document.hasFocus()) return;
  page.syncing = true;
  if (focused >= 0) {
    page.buttons[focused].focus({preventScroll: true});
  } else {
    page.buttons[active].blur();
  }
  page.syncing = false;
});

EM_JS(void, announce, (const char* sentence),
      { Module["pulleyPage"].status.textContent = UTF8ToString(sentence); });

// clang-format on

// Hands what changed for assistive technology on to the page; after each drawn frame, as the
// items are those the frame laid out.
void tellPage(Page& page) {
  WindowSession& session = *page.session;
  if (session.pageDescription() != page.toldDescription) {
    page.toldDescription = session.pageDescription();
    describePage(page.toldDescription.c_str());
  }
  const ui::AccessibilityNews news = session.takeAccessibilityNews();
  if (news.itemsChanged) {
    const std::vector<ui::AccessibleItem>& items = session.accessibleItems();
    int focused = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const ui::AccessibleItem& item = items[i];
      showItem(static_cast<int>(i), std::string(item.name).c_str(), item.pressed, item.box.left,
               item.box.top, item.box.width, item.box.height);
      if (item.focused) focused = static_cast<int>(i);
    }
    finishItems(static_cast<int>(items.size()), focused);
  }
  if (news.announcement) announce(std::string(*news.announcement).c_str());
}

// SDL gives the canvas its size again at every resize of the page, which clears it even when
// the size stays as it was (a page shrunk and restored before the next frame, say), and then
// tells nothing. Runs after SDL's own handler: the pixels still hold the frame, so show them
// all again.
EM_BOOL resized(int, const EmscriptenUiEvent*, void* pagePointer) {
  Page& page = *static_cast<Page*>(pagePointer);
  SDL_WindowEvent cleared{};
  cleared.type = SDL_WINDOWEVENT;
  cleared.event = SDL_WINDOWEVENT_EXPOSED;
  page.session->windowChanged(cleared);
  page.resume();
  return EM_FALSE;
}

// Called by the browser as a key goes down anywhere in the page. Returns whether the key was
// ours, which keeps the browser from acting on it too (scrolling at Space, say).
EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void* pagePointer) {
  const KeyPress press{keyOfDom(event->key), event->ctrlKey != 0,  event->altKey != 0,
                       event->metaKey != 0,  event->shiftKey != 0, event->repeat != 0};
  Page& page = *static_cast<Page*>(pagePointer);
  const KeyAction action = keyAction(press, kThisKeyHost, false, page.session->blank());
  if (!page.session->act(action)) {
    // A held activation key acts once, but is claimed at every repeat all the same: left to
    // the browser, a repeat would click the focused button.
    KeyPress first = press;
    first.repeat = false;
    return press.repeat &&
           keyAction(first, kThisKeyHost, false, page.session->blank()) == KeyAction::Activate;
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
  if (session.wantsFrame()) {
    session.drawFrame(clockNow());
    tellPage(page);
  }
  if (!session.wantsFrame()) page.pause();
}

int fail(const char* what) {
  std::cerr << "pulley: " << what << ": " << SDL_GetError() << '\n';
  return 1;
}

}  // namespace

// What the page's buttons and its forced-colours watch call, by these names.
extern "C" {

// `index` -1: the focus left the buttons.
EMSCRIPTEN_KEEPALIVE void pulleyItemFocused(int index, int ringShown) {
  if (!thePage) return;
  thePage->session->setFocus(
      index >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(index)) : std::nullopt,
      ringShown != 0);
  thePage->resume();
}

// A press that reaches the button itself, as a screen reader's; the keys that activate are
// claimed by keyDown first, so they never click it.
EMSCRIPTEN_KEEPALIVE void pulleyItemPressed(int index) {
  if (!thePage || index < 0) return;
  thePage->session->activateItem(static_cast<std::size_t>(index));
  thePage->resume();
}

EMSCRIPTEN_KEEPALIVE void pulleyForcedColors(int active, int ring, int halo) {
  if (!thePage) return;
  thePage->session->setSystemFocusColors(
      active ? std::optional(ui::FocusColors{static_cast<std::uint32_t>(ring),
                                             static_cast<std::uint32_t>(halo)})
             : std::nullopt);
  thePage->resume();
}

}  // extern "C"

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
  thePage = &page;
  joinPage();
  tellPage(page);
  SDL_AddEventWatch(wake, &page);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, resized);
  readKeysOurselves(page);
  // Driven by the browser's animation frames, and paused whenever nothing moves. This does not
  // return: the browser takes over, and `page`, on this stack, stays as long as the page does.
  emscripten_set_main_loop_arg(step, &page, 0, 1);
  return 0;
}

}  // namespace host
