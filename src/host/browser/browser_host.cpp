// The browser host: host::Binding for a web page, built with emscripten and driven through its
// HTML5 API; the page's canvas is the window.
// Implements: a frame at each of the browser's animation frames while something moves, and
// none asked for at rest (input, resizes and arriving pictures ask again); the canvas's pixels
// at the device's pixel ratio, re-read at every resize (and at a change of the ratio, which
// page_items.cpp hands over as a resize); mouse and touch taps on the canvas; the activation
// and presenter keys, read by the program itself so the browser keeps every other key; the
// user's languages; reports on the console. The page around the canvas is page_items.cpp's.
// Does not: full screen or its keys (the browser's own); window placement or display scale
// (the page's style sheet and the device's pixel ratio decide); use SDL, a file system or a
// main loop of emscripten's.

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/binding.h"
#include "host/browser/browser_pictures.h"
#include "host/browser/page_items.h"
#include "host/clock.h"
#include "host/key_actions.h"
#include "host/pixels/browser_pixels.h"
#include "host/session.h"
#include "ui/reports.h"

namespace host {
namespace {

constexpr const char* kCanvas = "#canvas";
constexpr ui::PointerId kMouse{-1, 0};
// Touches are told apart from the mouse by this device number; their own ids follow.
constexpr std::int64_t kTouches = 1;

// Left as written: clang-format would split JavaScript's arrows.
// clang-format off

// A press on the canvas gives the page the keyboard, as a click gives a page that does not
// claim it: in another page's frame, the keys then reach the scene.
EM_JS(void, takeKeyboard, (), { window.focus(); });

// Reports go to the console as warnings: the page goes on.
EM_JS(void, reportOnConsole, (const char* line), { console.warn(UTF8ToString(line)); });

// The user's languages, best first, as "en-GB,de" (what navigator.languages holds), into
// `into` of `size` bytes.
EM_JS(void, readLanguages, (char* into, int size), {
  stringToUTF8((navigator.languages || [navigator.language || ""]).join(","), into, size);
});

// clang-format on

class ConsoleReports final : public ui::Reports {
 public:
  void line(std::string_view text) override { reportOnConsole(std::string(text).c_str()); }
};

std::vector<ui::Locale> preferredLocales() {
  char languages[256] = "";
  readLanguages(languages, sizeof languages);
  std::vector<ui::Locale> locales;
  std::string_view rest = languages;
  while (!rest.empty()) {
    const std::string_view tag = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(rest.size(), tag.size() + 1));
    const std::size_t dash = tag.find('-');
    locales.push_back({std::string(tag.substr(0, dash)),
                       dash == std::string_view::npos ? "" : std::string(tag.substr(dash + 1))});
  }
  return locales;
}

// What lives as long as the page.
struct Page {
  BrowserPixels pixels;
  BrowserPictures pictures;
  ConsoleReports reports;
  std::optional<Session> session;
  PageItems items;
  bool frameAsked = false;

  // The canvas's size in CSS pixels and the device's ratio: the canvas's pixels follow them.
  void readMetrics() {
    double width = 0;
    double height = 0;
    emscripten_get_element_css_size(kCanvas, &width, &height);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int pixelWidth = static_cast<int>(std::lround(width * ratio));
    const int pixelHeight = static_cast<int>(std::lround(height * ratio));
    int shownWidth = 0;
    int shownHeight = 0;
    emscripten_get_canvas_element_size(kCanvas, &shownWidth, &shownHeight);
    // Setting the size clears the canvas, even to the size it had: only when it changes.
    if (pixelWidth != shownWidth || pixelHeight != shownHeight) {
      emscripten_set_canvas_element_size(kCanvas, pixelWidth, pixelHeight);
    }
    // The ratio the pixels really have, after rounding.
    session->setMetrics({width, height}, width > 0 ? pixelWidth / width : ratio);
  }

  void askForFrame();
  void frame() {
    const ui::Seconds now = clockNow();
    if (const auto at = session->nextFrameAt(); at && *at <= now) {
      session->drawFrame(now);
      items.tell(*session);
    }
    askForFrame();
  }
};

EM_BOOL onAnimationFrame(double, void* page) {
  Page& p = *static_cast<Page*>(page);
  p.frameAsked = false;
  p.frame();
  return EM_FALSE;
}

void Page::askForFrame() {
  if (frameAsked || !session->wantsFrame()) return;
  frameAsked = true;
  emscripten_request_animation_frame(onAnimationFrame, this);
}

// The page whose buttons and pictures call back into the program; there is one.
Page* thePage = nullptr;

EM_BOOL resized(int, const EmscriptenUiEvent*, void* page) {
  Page& p = *static_cast<Page*>(page);
  p.readMetrics();
  p.askForFrame();
  return EM_FALSE;
}

// Positions are in CSS pixels from the viewport's corner, where the canvas's is (page.css): the
// program's logical pixels. A press on the canvas is claimed: the browser would otherwise give
// the canvas the page's focus, which the program has just put where the press went.
EM_BOOL mouse(int type, const EmscriptenMouseEvent* event, void* page) {
  Page& p = *static_cast<Page*>(page);
  ui::Tree& tree = p.session->tree();
  const ui::Point at{static_cast<double>(event->clientX), static_cast<double>(event->clientY)};
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      tree.pointerDown(kMouse, at,
                       event->button == 0   ? ui::Button::Primary
                       : event->button == 1 ? ui::Button::Middle
                                            : ui::Button::Secondary);
      takeKeyboard();
      p.askForFrame();
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (event->button == 0) tree.pointerUp(kMouse, at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      if (event->buttons == 0) return EM_FALSE;
      tree.pointerMove(kMouse, at);
      break;
    default:
      return EM_FALSE;
  }
  p.askForFrame();
  return EM_FALSE;
}

// Claimed (default prevented), so the browser neither scrolls nor sends mouse events after
// them, which would count each tap twice.
EM_BOOL touch(int type, const EmscriptenTouchEvent* event, void* page) {
  Page& p = *static_cast<Page*>(page);
  ui::Tree& tree = p.session->tree();
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& point = event->touches[i];
    if (!point.isChanged) continue;
    const ui::PointerId finger{kTouches, point.identifier};
    const ui::Point at{static_cast<double>(point.clientX), static_cast<double>(point.clientY)};
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) tree.pointerDown(finger, at);
    if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) tree.pointerMove(finger, at);
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) tree.pointerUp(finger, at);
    if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) tree.pointerCancel(finger);
  }
  p.askForFrame();
  return EM_TRUE;
}

// Called by the browser as a key goes down anywhere in the page. Returns whether the key was
// ours, which keeps the browser from acting on it too (scrolling at Space, say).
EM_BOOL keyDown(int, const EmscriptenKeyboardEvent* event, void* page) {
  const KeyPress press{keyOfDom(event->key), event->ctrlKey != 0,  event->altKey != 0,
                       event->metaKey != 0,  event->shiftKey != 0, event->repeat != 0};
  Page& p = *static_cast<Page*>(page);
  const KeyAction action = keyAction(press, kThisKeyHost, false, p.session->blank());
  if (!p.session->act(action)) {
    // A held activation key acts once, but is claimed at every repeat all the same: left to
    // the browser, a repeat would click the focused button.
    KeyPress first = press;
    first.repeat = false;
    return press.repeat &&
           keyAction(first, kThisKeyHost, false, p.session->blank()) == KeyAction::Activate;
  }
  p.askForFrame();
  return EM_TRUE;
}

void listen(Page& page) {
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, resized);
  // A press goes down on the canvas; it may come up or move anywhere.
  emscripten_set_mousedown_callback(kCanvas, &page, EM_FALSE, mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, mouse);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, mouse);
  emscripten_set_touchstart_callback(kCanvas, &page, EM_FALSE, touch);
  emscripten_set_touchmove_callback(kCanvas, &page, EM_FALSE, touch);
  emscripten_set_touchend_callback(kCanvas, &page, EM_FALSE, touch);
  emscripten_set_touchcancel_callback(kCanvas, &page, EM_FALSE, touch);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &page, EM_FALSE, keyDown);
}

}  // namespace

// What the page's buttons, its forced-colours watch and its pictures call, by these names.
extern "C" {

// `index` -1: the focus left the buttons.
EMSCRIPTEN_KEEPALIVE void pulleyItemFocused(int index, int ringShown) {
  if (!thePage) return;
  thePage->session->setFocus(
      index >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(index)) : std::nullopt,
      ringShown != 0);
  thePage->askForFrame();
}

// A press that reaches the button itself, as a screen reader's; the keys that activate are
// claimed by keyDown first, so they never click it.
EMSCRIPTEN_KEEPALIVE void pulleyItemPressed(int index) {
  if (!thePage || index < 0) return;
  thePage->session->activateItem(static_cast<std::size_t>(index));
  thePage->askForFrame();
}

EMSCRIPTEN_KEEPALIVE void pulleyForcedColors(int active, int ring, int halo) {
  if (!thePage) return;
  thePage->session->setSystemFocusColors(
      active ? std::optional(ui::FocusColors{static_cast<std::uint32_t>(ring),
                                             static_cast<std::uint32_t>(halo)})
             : std::nullopt);
  thePage->askForFrame();
}

// A picture the program asked for was fetched and decoded, or failed.
EMSCRIPTEN_KEEPALIVE void pulleyPicturesArrived() {
  if (!thePage) return;
  thePage->session->picturesArrived();
  thePage->askForFrame();
}

}  // extern "C"

Binding::Binding() {
  ok_ = true;
}

// Not reached while the page lives: run() hands the page to the browser for good.
Binding::~Binding() = default;

int Binding::run(ui::Shell shell) {
  Page page;
  page.session.emplace(page.pixels, raster::ChannelOrder::Abgr, page.pictures, std::move(shell),
                       page.reports);
  page.session->tree().setPreferredLocales(preferredLocales());
  page.readMetrics();
  thePage = &page;
  page.session->drawFrame(clockNow());
  page.items.join();
  page.items.tell(*page.session);
  listen(page);
  page.askForFrame();
  // The browser takes over from here: `page`, on this stack, stays as long as the page does.
  emscripten_exit_with_live_runtime();
  return 0;
}

}  // namespace host
