// The Wayland host's plain parts: which host the environment asks for, how a window's logical
// size and scale become its buffer, where a press lands in our own frame, and what each key
// symbol means.

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <string>

#include "host/wayland/host_choice.h"
#include "host/wayland/surface_scale.h"
#include "host/wayland/title_bar.h"
#include "host/wayland/xkb_keys.h"
#include "scene_fixture.h"

namespace host {
namespace {

TEST(WaylandWish, FollowsTheEnvironment) {
  struct Case {
    const char* what;
    HostEnvironment environment;
    WaylandWish wish;
  };
  const Case cases[] = {
      {"nothing set", {}, WaylandWish::No},
      {"a compositor named", {{}, {}, "wayland-0", {}}, WaylandWish::Try},
      {"a connection handed over", {{}, {}, {}, "5"}, WaylandWish::Try},
      {"an empty name", {{}, {}, "", {}}, WaylandWish::No},
      {"PULLEY_HOST=x11 over a compositor", {"x11", {}, "wayland-0", {}}, WaylandWish::No},
      {"PULLEY_HOST=wayland", {"wayland", {}, {}, {}}, WaylandWish::Insist},
      {"PULLEY_HOST=wayland over SDL's x11",
       {"wayland", "x11", "wayland-0", {}},
       WaylandWish::Insist},
      {"SDL_VIDEODRIVER=x11 over a compositor", {{}, "x11", "wayland-0", {}}, WaylandWish::No},
      {"SDL_VIDEODRIVER=wayland", {{}, "wayland", {}, {}}, WaylandWish::Insist},
      {"SDL_VIDEODRIVER=dummy", {{}, "dummy", "wayland-0", {}}, WaylandWish::No},
      {"SDL_VIDEODRIVER empty", {{}, "", "wayland-0", {}}, WaylandWish::Try},
      {"PULLEY_HOST of another name", {"gtk", {}, "wayland-0", {}}, WaylandWish::Try},
  };
  for (const Case& c : cases) EXPECT_EQ(waylandWish(c.environment), c.wish) << c.what;
}

TEST(IntegerScale, TheLargestOfTheOutputsTheSurfaceIsOn) {
  struct Case {
    std::vector<int> entered, all;
    int scale;
  };
  const Case cases[] = {
      {{}, {}, 1},          // no output told yet
      {{}, {2}, 2},         // not yet on one: the only output's, so the first buffer fits
      {{}, {1, 2}, 2},      // not yet on one: the largest
      {{1}, {1, 2}, 1},     // on the 1x output only
      {{1, 2}, {1, 2}, 2},  // across both: sharp on the denser
      {{3}, {1, 3}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(integerScale(c.entered, c.all), c.scale);
}

TEST(SurfaceLayout, BuffersAtTheDeviceSizeWithThePageBelowTheBar) {
  struct Case {
    ui::PixelSize window;
    int bar;
    SurfaceScale scale;
    SurfaceLayout expected;
  };
  const Case cases[] = {
      {{1280, 752},
       32,
       {120, false},
       {{1280, 752}, {0, 0, 1280, 32}, {0, 32, 1280, 720}, {1280, 720}, 1}},
      {{1280, 752},
       32,
       {240, false},
       {{2560, 1504}, {0, 0, 2560, 64}, {0, 64, 2560, 1440}, {1280, 720}, 2}},
      {{1280, 752},
       32,
       {150, true},
       {{1600, 940}, {0, 0, 1600, 40}, {0, 40, 1600, 900}, {1280, 720}, 1.25}},
      {{1280, 752},
       32,
       {180, true},
       {{1920, 1128}, {0, 0, 1920, 48}, {0, 48, 1920, 1080}, {1280, 720}, 1.5}},
      {{1920, 1080},
       0,
       {210, true},
       {{3360, 1890}, {0, 0, 3360, 0}, {0, 0, 3360, 1890}, {1920, 1080}, 1.75}},
      // 130 %: the window's height rounds up, the page's down; the bar takes the odd pixel.
      {{1001, 633},
       32,
       {156, true},
       {{1301, 823}, {0, 0, 1301, 42}, {0, 42, 1301, 781}, {1001, 601}, 1.3}},
      {{100, 20}, 32, {120, false}, {{100, 20}, {0, 0, 100, 20}, {0, 20, 100, 0}, {100, 0}, 1}},
  };
  for (const Case& c : cases) {
    const SurfaceLayout layout = surfaceLayout(c.window, c.bar, c.scale);
    EXPECT_EQ(layout.buffer, c.expected.buffer) << c.scale.per120;
    EXPECT_EQ(layout.bar, c.expected.bar) << c.scale.per120;
    EXPECT_EQ(layout.page, c.expected.page) << c.scale.per120;
    EXPECT_EQ(layout.pageSize, c.expected.pageSize) << c.scale.per120;
    EXPECT_DOUBLE_EQ(layout.ratio, c.expected.ratio) << c.scale.per120;
  }
}

// At a fractional scale the page is laid out at the exact ratio: its pictures land in the
// buffer's device pixels where the layout puts them, and the page covers its part of the
// buffer to the last row and column, for sizes that round every way.
TEST(SurfaceLayout, EveryBoxWhereTheLayoutSaysAtFractionalScales) {
  for (const int per120 : {150, 156, 180, 210, 270}) {
    for (const ui::PixelSize window : {ui::PixelSize{1280, 752}, {1001, 633}, {1367, 801}}) {
      const SurfaceLayout layout = surfaceLayout(window, kTitleBarHeight, {per120, true});
      scene::Scene scene({layout.pageSize, 0, layout.ratio});
      const std::string what = std::to_string(per120) + "/120 at " + std::to_string(window.width) +
                               "x" + std::to_string(window.height);
      const ui::DisplayList& shown = scene.tree_.shown();
      EXPECT_EQ(shown.page, (ui::PixelRect{0, 0, layout.page.width, layout.page.height})) << what;
      ASSERT_EQ(shown.items.size(), scene.tree_.laidOut().size()) << what;
      for (std::size_t i = 0; i < shown.items.size(); ++i) {
        const ui::PixelRect box = shown.items[i].box;
        EXPECT_EQ(box, ui::toPixels(scene.tree_.laidOut()[i].area, per120 / 120.0)) << what;
        EXPECT_EQ(ui::intersection(box, shown.page), box) << what << ": inside the page";
      }
    }
  }
}

TEST(FrameHit, TitleCloseEdgesAndPage) {
  const ui::Size window{1280, 752};
  struct Case {
    ui::Point at;
    bool framed;
    FrameHit hit;
  };
  const Case cases[] = {
      {{640, 400}, true, {}},
      {{640, 16}, true, {FramePart::Title, 0}},
      {{1264, 16}, true, {FramePart::Close, 0}},
      {{1248, 16}, true, {FramePart::Close, 0}},
      {{1247, 16}, true, {FramePart::Title, 0}},
      {{640, 32}, true, {}},  // the page starts below the bar
      {{640, 2}, true, {FramePart::Edge, kEdgeTop}},
      {{2, 400}, true, {FramePart::Edge, kEdgeLeft}},
      {{1279, 751}, true, {FramePart::Edge, kEdgeRight | kEdgeBottom}},
      {{1, 1}, true, {FramePart::Edge, kEdgeLeft | kEdgeTop}},
      {{1279, 1}, true, {FramePart::Edge, kEdgeRight | kEdgeTop}},
      {{6, 745}, true, {}},  // just inside the edges
      // With the compositor's frame, or in full screen, all of it is the page.
      {{640, 16}, false, {}},
      {{1, 1}, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameHit(c.at, window, c.framed), c.hit) << c.at.x << "," << c.at.y;
  }
}

TEST(TitleBar, PaintsTheWholeBarAndNothingBelow) {
  for (const double ratio : {1.0, 1.5, 2.0}) {
    const SurfaceLayout layout =
        surfaceLayout({400, 300}, kTitleBarHeight, {static_cast<int>(ratio * 120), ratio != 2.0});
    std::vector<std::uint32_t> pixels(
        static_cast<std::size_t>(layout.buffer.width * layout.buffer.height), 0);
    const raster::PixelView view{pixels.data(), layout.buffer.width, layout.buffer.height,
                                 layout.buffer.width};
    paintTitleBar(view, layout.bar, 400, ratio);
    bool ink = false;
    for (int y = 0; y < layout.buffer.height; ++y) {
      for (int x = 0; x < layout.buffer.width; ++x) {
        const std::uint32_t pixel = view.row(y)[x];
        if (y < layout.bar.height) {
          ASSERT_EQ(pixel >> 24, 0xFFu) << "an unpainted bar pixel at " << x << "," << y;
          ink = ink || (pixel & 0xFF) < 0x80;
        } else {
          ASSERT_EQ(pixel, 0u) << "the bar painted the page at " << x << "," << y;
        }
      }
    }
    EXPECT_TRUE(ink) << "no title or close button at " << ratio;
  }
}

TEST(KeyOfKeysym, TheKeysByTheirMeaning) {
  struct Case {
    std::uint32_t keysym;
    Key key;
  };
  const Case cases[] = {
      {XKB_KEY_space, Key::Space},
      {XKB_KEY_Return, Key::Enter},
      {XKB_KEY_KP_Enter, Key::Enter},
      {XKB_KEY_Page_Down, Key::PageDown},
      {XKB_KEY_Page_Up, Key::PageUp},
      {XKB_KEY_Left, Key::Left},
      {XKB_KEY_Right, Key::Right},
      {XKB_KEY_Up, Key::Up},
      {XKB_KEY_Down, Key::Down},
      {XKB_KEY_F11, Key::F11},
      {XKB_KEY_F5, Key::F5},
      {XKB_KEY_Escape, Key::Escape},
      {XKB_KEY_Tab, Key::Tab},
      {XKB_KEY_ISO_Left_Tab, Key::Tab},
      {XKB_KEY_b, Key::B},
      {XKB_KEY_B, Key::B},
      {XKB_KEY_w, Key::W},
      {XKB_KEY_W, Key::W},
      {XKB_KEY_period, Key::Period},
      {XKB_KEY_comma, Key::Comma},
      {XKB_KEY_a, Key::Other},
      {XKB_KEY_KP_Space, Key::Other},
      {XKB_KEY_F12, Key::Other},
      {XKB_KEY_NoSymbol, Key::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(keyOfKeysym(c.keysym), c.key) << c.keysym;
}

}  // namespace
}  // namespace host
