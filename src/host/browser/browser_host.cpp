// The browser host: host::Binding for a web page, built with emscripten and driven by the
// page's events through listeners of its own (lighter than emscripten's event library, which
// copies every field of every event); the page's canvas is the window.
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
#include "host/browser/canvas_bands.h"
#include "host/browser/page_items.h"
#include "host/clock.h"
#include "host/key_actions.h"
#include "host/session.h"
#include "ui/reports.h"

namespace host {
namespace {

constexpr ui::PointerId kMouse{-1, 0};
// Touches are told apart from the mouse by this device number; their own ids follow.
constexpr std::int64_t kTouches = 1;

// What a mouse or touch event does to its pointer, as pulleyMouse and pulleyTouch are told.
// listenToPage is handed these numbers, so that the page's listeners hold no copy of them.
enum class PointerChange : int { Down, Up, Move, Cancel };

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

// The canvas's size in CSS pixels into `cssSize` and its pixels' into `pixelSize`; the
// device's pixel ratio returned.
EM_JS(double, readCanvas, (double* cssSize, int* pixelSize), {
  const canvas = Module["canvas"];
  const box = canvas.getBoundingClientRect();
  HEAPF64[cssSize >> 3] = box.width;
  HEAPF64[(cssSize >> 3) + 1] = box.height;
  HEAP32[pixelSize >> 2] = canvas.width;
  HEAP32[(pixelSize >> 2) + 1] = canvas.height;
  return devicePixelRatio;
});

// Clears the canvas, even at the size it had.
EM_JS(void, sizeCanvas, (int width, int height), {
  Module["canvas"].width = width;
  Module["canvas"].height = height;
});

// Calls pulleyRested after `ms` milliseconds.
EM_JS(void, restAfter, (int ms), { setTimeout(() => _pulleyRested(), ms); });

// Calls pulleyJoinPage once the frame just drawn is on the screen: the page's items lay out
// text, whose font is found and loaded at its first use, which would otherwise hold the frame
// back. A timeout set in an animation frame runs after that frame is rendered.
EM_JS(void, joinPageAfterThisFrame, (), {
  requestAnimationFrame(() => setTimeout(() => _pulleyJoinPage()));
});

// The page's events, handed to the program's pulleyMouse, pulleyTouch, pulleyKey and
// pulleyResized as plain numbers, a pointer's change as the PointerChange given in `down`,
// `up`, `move` and `cancel`, a key's name through `keyName` (UTF-8, cut to `keyNameSize`).
// Positions are in CSS pixels from the viewport's corner, where the canvas's is (page.css):
// the program's logical pixels.
EM_JS(void, listenToPage,
      (char* keyName, int keyNameSize, int down, int up, int move, int cancel), {
  const canvas = Module["canvas"];
  // A press goes down on the canvas; it may come up or move anywhere.
  const mouse = (change) => (event) => {
    if (_pulleyMouse(change, event.button, event.buttons, event.clientX, event.clientY)) {
      event.preventDefault();
    }
  };
  canvas.addEventListener("mousedown", mouse(down));
  addEventListener("mouseup", mouse(up));
  addEventListener("mousemove", mouse(move));
  // Claimed, so the browser neither scrolls nor sends mouse events after them, which would
  // count each tap twice.
  [["touchstart", down], ["touchmove", move], ["touchend", up], ["touchcancel", cancel]].forEach(
    ([name, change]) => canvas.addEventListener(name, (event) => {
      for (const point of event.changedTouches) {
        _pulleyTouch(change, point.identifier, point.clientX, point.clientY);
      }
      event.preventDefault();
    }));
  addEventListener("keydown", (event) => {
    stringToUTF8(event.key || "", keyName, keyNameSize);
    if (_pulleyKey(event.ctrlKey, event.altKey, event.metaKey, event.shiftKey, event.repeat)) {
      event.preventDefault();
    }
  });
  addEventListener("resize", () => _pulleyResized());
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
struct BrowserPage {
  CanvasBands canvas;
  BrowserPictures pictures;
  ConsoleReports reports;
  std::optional<Session> session;
  PageItems items;
  ui::PixelSize pixels;   // of the canvas
  char keyName[32] = "";  // of the last key pressed
  bool frameAsked = false;
  bool drawn = false;         // the first frame, once the first pictures are in
  bool joined = false;        // the page's items, after the first frame
  bool putSinceRest = false;  // frames put on the canvas since it was last drawn afresh
  bool restAsked = false;

  // The canvas's size in CSS pixels and the device's ratio: the canvas's pixels follow them.
  void readMetrics() {
    double css[2] = {0, 0};
    int shown[2] = {0, 0};
    const double ratio = readCanvas(css, shown);
    const int pixelWidth = static_cast<int>(std::lround(css[0] * ratio));
    const int pixelHeight = static_cast<int>(std::lround(css[1] * ratio));
    // Setting the size clears the canvas, even to the size it had: only when it changes.
    if (pixelWidth != shown[0] || pixelHeight != shown[1]) sizeCanvas(pixelWidth, pixelHeight);
    // The ratio the pixels really have, after rounding.
    pixels = {pixelWidth, pixelHeight};
    session->setMetrics({css[0], css[1]}, css[0] > 0 ? pixelWidth / css[0] : ratio);
  }

  void askForFrame();
  void drawFirstFrame();
  void frame() {
    const ui::Seconds now = clockNow();
    if (const auto at = session->nextFrameAt(); at && *at <= now) {
      if (canvas.drawFrame(*session, pixels, now)) putSinceRest = true;
      if (joined) items.tell(*session);
    }
    askForFrame();
    if (putSinceRest && !frameAsked && !restAsked) {
      restAsked = true;
      restAfter(kRestMs);
    }
  }
  // Chromium keeps a canvas-sized buffer for each frame that it had on its way to the screen at
  // once, for as long as the canvas keeps its size: two or three more after a glide, 35 MB
  // each at 2460 x 3540 pixels. Given another size and then its own (given only its own, it
  // keeps them), the canvas lets them go; it is then drawn whole at once, in the same task, so
  // the screen never shows it cleared.
  void rest() {
    restAsked = false;
    if (frameAsked || !putSinceRest) return;
    putSinceRest = false;
    sizeCanvas(0, 0);
    sizeCanvas(pixels.width, pixels.height);
    canvas.drawWhole(*session, pixels, clockNow());
  }
  // How long the page is still before the canvas is drawn afresh: a pause between taps.
  static constexpr int kRestMs = 500;
};

EM_BOOL onAnimationFrame(double, void* page) {
  BrowserPage& p = *static_cast<BrowserPage*>(page);
  p.frameAsked = false;
  p.frame();
  return EM_FALSE;
}

void BrowserPage::askForFrame() {
  if (!drawn || frameAsked || !session->wantsFrame()) return;
  frameAsked = true;
  emscripten_request_animation_frame(onAnimationFrame, this);
}

// At once, not at the next animation frame, which may be most of a frame's time away.
void BrowserPage::drawFirstFrame() {
  drawn = true;
  canvas.drawFrame(*session, pixels, clockNow());
  joinPageAfterThisFrame();
  askForFrame();
}

// The page whose buttons and pictures call back into the program; there is one. main() returns
// once it is set up, and it lives on as long as the page does: nothing destroys it.
[[clang::no_destroy]] std::optional<BrowserPage> thePage;

}  // namespace

// What the page's events (listenToPage), its buttons, its forced-colours watch and its
// pictures call, by these names.
extern "C" {

// `change` a PointerChange: Down a press (on the canvas), Up a release, Move a move; `button`
// and `buttons` as the browser has them. Returns whether the event is claimed: a press is,
// since the browser would otherwise give the canvas the page's focus, which the program has
// just put where the press went.
EMSCRIPTEN_KEEPALIVE int pulleyMouse(int change, int button, int buttons, double x, double y) {
  if (!thePage) return 0;
  ui::Tree& tree = thePage->session->tree();
  const ui::Point at{x, y};
  const auto how = static_cast<PointerChange>(change);
  if (how == PointerChange::Down) {
    tree.pointerDown(kMouse, at,
                     button == 0   ? ui::Button::Primary
                     : button == 1 ? ui::Button::Middle
                                   : ui::Button::Secondary);
    takeKeyboard();
  } else if (how == PointerChange::Up) {
    if (button == 0) tree.pointerUp(kMouse, at);
  } else if (buttons != 0) {
    tree.pointerMove(kMouse, at);
  } else {
    return 0;
  }
  thePage->askForFrame();
  return how == PointerChange::Down;
}

// `change` a PointerChange: a touch starts, moves, ends or is cancelled; `finger` the browser's
// number for it.
EMSCRIPTEN_KEEPALIVE void pulleyTouch(int change, int finger, double x, double y) {
  if (!thePage) return;
  ui::Tree& tree = thePage->session->tree();
  const ui::PointerId pointer{kTouches, finger};
  const ui::Point at{x, y};
  const auto how = static_cast<PointerChange>(change);
  if (how == PointerChange::Down) tree.pointerDown(pointer, at);
  if (how == PointerChange::Move) tree.pointerMove(pointer, at);
  if (how == PointerChange::Up) tree.pointerUp(pointer, at);
  if (how == PointerChange::Cancel) tree.pointerCancel(pointer);
  thePage->askForFrame();
}

// A key went down anywhere in the page, its name in the page's keyName. Returns whether the key
// was ours, which keeps the browser from acting on it too (scrolling at Space, say).
EMSCRIPTEN_KEEPALIVE int pulleyKey(int ctrl, int alt, int meta, int shift, int repeat) {
  if (!thePage) return 0;
  BrowserPage& p = *thePage;
  const KeyPress press{keyOfDom(p.keyName), ctrl != 0,  alt != 0,
                       meta != 0,           shift != 0, repeat != 0};
  const KeyAction action = keyAction(press, KeyHost::Browser, false, p.session->blank());
  if (!p.session->act(action)) {
    // A held activation key acts once, but is claimed at every repeat all the same: left to
    // the browser, a repeat would click the focused button.
    KeyPress first = press;
    first.repeat = false;
    return press.repeat &&
           keyAction(first, KeyHost::Browser, false, p.session->blank()) == KeyAction::Activate;
  }
  p.askForFrame();
  return 1;
}

EMSCRIPTEN_KEEPALIVE void pulleyResized() {
  if (!thePage) return;
  thePage->readMetrics();
  thePage->askForFrame();
}

// `index` -1: the focus left the buttons.
EMSCRIPTEN_KEEPALIVE void pulleyItemFocused(int index, int ringShown) {
  if (!thePage) return;
  thePage->session->tree().setFocus(
      index >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(index)) : std::nullopt,
      ringShown != 0);
  thePage->askForFrame();
}

// A press that reaches the button itself, as a screen reader's; the keys that activate are
// claimed by keyDown first, so they never click it.
EMSCRIPTEN_KEEPALIVE void pulleyItemPressed(int index) {
  if (!thePage || index < 0) return;
  thePage->session->tree().activateItem(static_cast<std::size_t>(index));
  thePage->askForFrame();
}

EMSCRIPTEN_KEEPALIVE void pulleyForcedColors(int active, int ring, int halo) {
  if (!thePage) return;
  thePage->session->tree().setSystemFocusColors(
      active ? std::optional(ui::FocusColors{static_cast<std::uint32_t>(ring),
                                             static_cast<std::uint32_t>(halo)})
             : std::nullopt);
  thePage->askForFrame();
}

// The page has been still for a while since a frame was put on the canvas.
EMSCRIPTEN_KEEPALIVE void pulleyRested() {
  if (thePage) thePage->rest();
}

// The first frame is on the screen: the page's items follow it.
EMSCRIPTEN_KEEPALIVE void pulleyJoinPage() {
  if (!thePage) return;
  thePage->items.join();
  thePage->joined = true;
  thePage->items.tell(*thePage->session);
}

// A picture is handed over: see BrowserPictures::begin, band and take.
EMSCRIPTEN_KEEPALIVE int pulleyPictureBegin(int width, int height, int filtered) {
  return thePage ? thePage->pictures.begin(width, height, filtered != 0) : 0;
}

EMSCRIPTEN_KEEPALIVE std::uint8_t* pulleyPictureBand(int number, int bytes) {
  return thePage ? thePage->pictures.band(number, bytes) : nullptr;
}

EMSCRIPTEN_KEEPALIVE void pulleyPictureTake(int number, int bytes) {
  if (thePage) thePage->pictures.take(number, bytes);
}

// The first pictures are in; later, a picture the program asked for was fetched and decoded,
// or failed.
EMSCRIPTEN_KEEPALIVE void pulleyPicturesArrived() {
  if (!thePage) return;
  if (!thePage->drawn) return thePage->drawFirstFrame();
  thePage->session->picturesArrived();
  thePage->askForFrame();
}

}  // extern "C"

Binding::Binding() {
  ok_ = true;
}

// The page outlives it: run() hands the page to the browser and returns.
Binding::~Binding() = default;

int Binding::run(ui::Shell shell) {
  if (!thePage) thePage.emplace();
  BrowserPage& page = *thePage;
  page.session.emplace(nullptr, raster::ChannelOrder::Abgr, page.pictures, std::move(shell),
                       page.reports);
  page.session->tree().setPreferredLocales(preferredLocales());
  page.readMetrics();
  listenToPage(page.keyName, sizeof page.keyName, static_cast<int>(PointerChange::Down),
               static_cast<int>(PointerChange::Up), static_cast<int>(PointerChange::Move),
               static_cast<int>(PointerChange::Cancel));
  // The program starts while the first pictures are being decoded: the page is built and laid
  // out meanwhile, and drawn once they are in (pulleyPicturesArrived).
  if (BrowserPictures::start()) {
    page.drawFirstFrame();
  } else {
    page.canvas.layOut(*page.session, clockNow());
  }
  // The browser takes over from here.
  return 0;
}

}  // namespace host
