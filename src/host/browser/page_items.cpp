// The page around the canvas for assistive technology and the keyboard (emscripten).
// Implements: the buttons, the canvas's role and description, the live region, the forced
// colours' watch and the pixel ratio's, all in the page's own DOM.
// Does not: draw (the program draws the focus ring) or take pointer input.

#include "host/browser/page_items.h"

#include <emscripten/emscripten.h>

#include <string>
#include <vector>

namespace host {
namespace {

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
  document.querySelector("h1").hidden = false;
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
  // viewport, and browsers send no resize; the program re-reads the ratio and the canvas's
  // size at a resize, and the layout then picks the pictures for the new ratio: so a change of
  // the ratio is handed to it as one. The query matches the ratio it was made for only, so a
  // new one is made at each change.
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

}  // namespace

void PageItems::join() {
  joinPage();
}

void PageItems::tell(Session& session) {
  if (session.tree().pageDescription() != toldDescription_) {
    toldDescription_ = session.tree().pageDescription();
    describePage(toldDescription_.c_str());
  }
  const ui::AccessibilityNews news = session.tree().takeAccessibilityNews();
  if (news.itemsChanged) {
    const std::vector<ui::AccessibleItem>& items = session.tree().accessibleItems();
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

}  // namespace host
