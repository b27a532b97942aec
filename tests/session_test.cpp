// A window's session as the user sees it: what reaches the screen through the window's pixels
// when the screen is blanked, the window hidden, the pixel ratio changed or the pixels or the
// screen lost. The real scene on a fake clock, with pictures of flat colour and pixels in
// memory that show on a screen in memory.

#include "host/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fakes.h"
#include "my_app.h"
#include "pictures/picture_source.h"
#include "pixel_buffer.h"
#include "raster/bitmap.h"
#include "scene_fixture.h"

namespace {

using testing_support::PixelBuffer;

// What new pixels and a screen that lost them hold until painted.
constexpr std::uint32_t kGarbage = 0xDEADBEEF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The window the cases use, in logical pixels: every picture's box is whole pixels in it.
constexpr ui::Size kWindow{400, 200};
// The scene's boxes there.
constexpr ui::Rect kDeskBox{40, 10, 280, 140};
constexpr ui::Rect kTruckBox{120, 33, 100, 22};

struct FakePicture {
  const char* asset;
  ui::PixelSize oneX;  // its box in kWindow
  std::uint32_t colour;
};

const FakePicture kPictures[] = {
    {scene::kDesk, {280, 140}, 0xFF8A5A2B},
    {scene::kTruck, {100, 22}, 0xFF2050A0},
    {scene::kMass, {40, 16}, 0xFF606060},
};

// "assets/desk.png" at 2: "assets/desk@2x.png".
std::string variant(const std::string& asset, int scale) {
  if (scale == 1) return asset;
  return asset.substr(0, asset.size() - 4) + "@" + std::to_string(scale) + "x.png";
}

// The scene's pictures made for kWindow: each variant at 1, 2 and 3 times its box there, in a
// flat colour of its own. Remembers which variants were asked for.
class FakePictures final : public pictures::PictureSource {
 public:
  pictures::DecodedPicture decode(const std::string& path, raster::ChannelOrder order) override {
    decoded.push_back(path);
    for (const FakePicture& picture : kPictures) {
      for (int scale = 1; scale <= 3; ++scale) {
        if (path != variant(picture.asset, scale)) continue;
        raster::Bitmap bitmap({picture.oneX.width * scale, picture.oneX.height * scale});
        for (int y = 0; y < bitmap.height(); ++y) {
          std::fill_n(bitmap.row(y), bitmap.width(), raster::toPixel(picture.colour, order));
        }
        return {raster::Sprite(bitmap), {}, false};
      }
    }
    return {{}, "no such file", false};
  }

  std::vector<std::string> decoded;
};

// A window's pixels in memory and the screen they are shown on: present() copies the areas it
// is given onto the screen. New pixels, and a screen that lost what it showed, hold garbage.
class FakeWindowPixels final : public host::WindowPixels {
 public:
  // New pixels of `size`, not yet presented, as after the window's size changed.
  void renew(ui::PixelSize size) {
    painted = std::make_unique<PixelBuffer>(size, kGarbage);
    if (!screen || screen->size() != size) screen = std::make_unique<PixelBuffer>(size, kGarbage);
    fresh_ = true;
  }

  std::optional<Frame> acquire() override {
    ++acquired;
    size_ = painted->size();
    return Frame{painted->view, raster::ChannelOrder::Argb, fresh_};
  }

  void present(std::span<const ui::PixelRect> areas) override {
    presented.emplace_back(areas.begin(), areas.end());
    for (const ui::PixelRect& area : areas) {
      const ui::PixelRect shown = ui::intersection(area, painted->view.bounds());
      for (int y = shown.top; y < shown.bottom(); ++y) {
        std::copy_n(painted->view.row(y) + shown.left, shown.width,
                    screen->view.row(y) + shown.left);
      }
    }
    fresh_ = false;
    if (duringPresent) std::exchange(duringPresent, nullptr)();
  }

  std::unique_ptr<PixelBuffer> painted;
  std::unique_ptr<PixelBuffer> screen;
  int acquired = 0;
  std::vector<std::vector<ui::PixelRect>> presented;
  std::function<void()> duringPresent;  // once, as a platform that pumps messages there

 private:
  bool fresh_ = false;
};

// A session on fake pixels and pictures, kWindow large at `ratio`, no frame drawn yet.
struct Window {
  explicit Window(double ratio = 1)
      : session(&pixels, raster::ChannelOrder::Argb, pictures, MyApp{}.build(), reports) {
    resize(kWindow, ratio);
  }

  void resize(ui::Size size, double ratio) {
    pixels.renew({static_cast<int>(std::lround(size.width * ratio)),
                  static_cast<int>(std::lround(size.height * ratio))});
    session.setMetrics(size, ratio);
  }
  void frame(double seconds) { session.drawFrame(ui::Seconds{seconds}); }
  // Whether the session wants a frame by `seconds`.
  bool wantsFrameBy(double seconds) const {
    const auto at = session.nextFrameAt();
    return at && *at <= ui::Seconds{seconds};
  }
  void tapTruck() { scene::tap(session.tree(), scene::centre(kTruckBox)); }
  void loseScreen() { pixels.screen->fill(kGarbage); }

  FakeWindowPixels pixels;
  FakePictures pictures;
  testing_support::ReportLog reports;
  host::Session session;
};

int countOf(const PixelBuffer& buffer, std::uint32_t pixel) {
  return static_cast<int>(std::count(buffer.pixels.begin(), buffer.pixels.end(), pixel));
}

std::uint32_t pageColour() {
  return raster::toPixel(MyApp{}.build().theme.pageBackground, raster::ChannelOrder::Argb);
}

// The screen's pixel at logical point (x, y) at `ratio`.
std::uint32_t shownAt(const Window& window, double x, double y, double ratio) {
  return window.pixels.screen->at(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
}

TEST(Session, BlanksTheScreenBlackOrWhiteAndBringsTheSceneBack) {
  struct Case {
    const char* name;
    host::KeyAction action;
    host::Blank blank;
    std::uint32_t shown;
  };
  const Case cases[] = {
      {"black", host::KeyAction::BlankBlack, host::Blank::Black, kBlack},
      {"white", host::KeyAction::BlankWhite, host::Blank::White, kWhite},
  };
  for (const Case& c : cases) {
    Window window;
    window.frame(0);
    const std::vector<std::uint32_t> scene = window.pixels.screen->pixels;
    ASSERT_EQ(countOf(*window.pixels.screen, c.shown), 0) << c.name << ": the scene has none";

    EXPECT_TRUE(window.session.act(c.action)) << c.name;
    EXPECT_EQ(window.session.blank(), c.blank) << c.name;
    EXPECT_TRUE(window.wantsFrameBy(0.1)) << c.name;
    window.frame(0.1);
    EXPECT_EQ(countOf(*window.pixels.screen, c.shown),
              static_cast<int>(window.pixels.screen->pixels.size()))
        << c.name << ": the whole screen";

    EXPECT_TRUE(window.session.act(host::KeyAction::Unblank)) << c.name;
    EXPECT_EQ(window.session.blank(), host::Blank::None) << c.name;
    EXPECT_TRUE(window.wantsFrameBy(0.2)) << c.name;
    window.frame(0.2);
    EXPECT_EQ(window.pixels.screen->pixels, scene) << c.name << ": the scene is back";
  }
}

TEST(Session, AHiddenWindowAsksForNoFrameUntilItIsShownAgain) {
  struct Case {
    const char* name;
    std::function<void(Window&)> before;  // at rest after a first frame at 0 s
  };
  const Case cases[] = {
      {"mid-glide",
       [](Window& window) {
         window.tapTruck();
         window.frame(0.5);
         ASSERT_TRUE(window.session.nextFrameAt()) << "the truck is under way";
       }},
      {"the screen lost what it showed", [](Window& window) { window.session.showAllLater(); }},
      {"blanked", [](Window& window) { window.session.act(host::KeyAction::BlankWhite); }},
      {"resized",
       [](Window& window) {
         window.resize({300, 150}, 1);
       }},
  };
  for (const Case& c : cases) {
    Window window;
    window.frame(0);
    c.before(window);
    window.session.setHidden(true);
    EXPECT_FALSE(window.session.nextFrameAt()) << c.name;
    EXPECT_FALSE(window.session.wantsFrame()) << c.name;
    const int acquired = window.pixels.acquired;
    const std::size_t presented = window.pixels.presented.size();
    window.frame(1);
    EXPECT_EQ(window.pixels.acquired, acquired) << c.name << ": no pixels taken while hidden";
    EXPECT_EQ(window.pixels.presented.size(), presented) << c.name;

    window.session.setHidden(false);
    EXPECT_TRUE(window.wantsFrameBy(2)) << c.name << ": shown again";
    window.frame(2);
    EXPECT_GT(window.pixels.presented.size(), presented) << c.name;
  }
}

TEST(Session, DecodesEachPictureForThePixelRatioAndDrawsItThere) {
  struct Case {
    const char* name;
    double ratio;
    int variant;
  };
  const Case cases[] = {
      {"1", 1, 1},
      {"1.25", 1.25, 2},
      {"2", 2, 2},
      {"3", 3, 3},
  };
  const std::uint32_t desk = raster::toPixel(kPictures[0].colour, raster::ChannelOrder::Argb);
  const std::uint32_t truck = raster::toPixel(kPictures[1].colour, raster::ChannelOrder::Argb);
  for (const Case& c : cases) {
    Window window(c.ratio);
    window.frame(0);
    std::vector<std::string> expected;
    for (const FakePicture& picture : kPictures)
      expected.push_back(variant(picture.asset, c.variant));
    std::vector<std::string> decoded = window.pictures.decoded;
    std::sort(expected.begin(), expected.end());
    std::sort(decoded.begin(), decoded.end());
    EXPECT_EQ(decoded, expected) << c.name << ": only the variant for the ratio, at once";

    // The desk's corners, just inside and just outside, and the truck's middle.
    const double r = c.ratio;
    const ui::Rect d = kDeskBox;
    const double right = d.left + d.width;
    const double bottom = d.top + d.height;
    EXPECT_EQ(shownAt(window, d.left + 1, d.top + 1, r), desk) << c.name;
    EXPECT_EQ(shownAt(window, right - 1, bottom - 1, r), desk) << c.name;
    EXPECT_EQ(shownAt(window, d.left - 1, d.top - 1, r), pageColour()) << c.name;
    EXPECT_EQ(shownAt(window, right + 1, bottom + 1, r), pageColour()) << c.name;
    const ui::Point middle = scene::centre(kTruckBox);
    EXPECT_EQ(shownAt(window, middle.x, middle.y, r), truck) << c.name;
  }
}

TEST(Session, AChangeOfPixelRatioRedrawsThePicturesAtTheNewOne) {
  Window window(1);
  window.frame(0);
  window.pictures.decoded.clear();
  window.resize(kWindow, 2);
  ASSERT_TRUE(window.wantsFrameBy(1));
  window.frame(1);
  std::vector<std::string> decoded = window.pictures.decoded;
  std::sort(decoded.begin(), decoded.end());
  EXPECT_EQ(decoded, (std::vector<std::string>{variant(scene::kDesk, 2), variant(scene::kMass, 2),
                                               variant(scene::kTruck, 2)}));
  EXPECT_EQ(
      shownAt(window, kDeskBox.left + kDeskBox.width - 1, kDeskBox.top + kDeskBox.height - 1, 2),
      raster::toPixel(kPictures[0].colour, raster::ChannelOrder::Argb));
  EXPECT_EQ(countOf(*window.pixels.screen, kGarbage), 0);
}

TEST(Session, ShowsFreshPixelsAndALostScreenWhole) {
  struct Case {
    const char* name;
    std::function<void(Window&)> then;  // at rest after a first frame at 0 s
    bool draws;                         // a frame is drawn after
  };
  const Case cases[] = {
      {"the first frame", nullptr, false},
      {"new pixels of the same size, once the window is uncovered",
       [](Window& window) {
         window.pixels.renew(window.pixels.painted->size());
         window.loseScreen();
         window.session.showAllLater();
       },
       true},
      {"the screen lost what it showed",
       [](Window& window) {
         window.loseScreen();
         window.session.showAllLater();
       },
       true},
      {"the window put on the screen again",
       [](Window& window) {
         window.loseScreen();
         window.session.showAll();
       },
       false},
  };
  for (const Case& c : cases) {
    Window window;
    window.frame(0);
    const std::vector<std::uint32_t> scene = window.pixels.painted->pixels;
    if (c.then) c.then(window);
    if (c.draws) {
      EXPECT_TRUE(window.wantsFrameBy(1)) << c.name << ": at once, though nothing moves";
      window.frame(1);
    }
    ASSERT_FALSE(window.pixels.presented.empty()) << c.name;
    const ui::PixelRect whole = window.pixels.screen->view.bounds();
    const std::vector<ui::PixelRect>& last = window.pixels.presented.back();
    EXPECT_TRUE(std::any_of(
        last.begin(), last.end(),
        [&](const ui::PixelRect& area) { return ui::intersection(area, whole) == whole; }))
        << c.name << ": presented whole";
    EXPECT_EQ(countOf(*window.pixels.painted, kGarbage), 0) << c.name << ": painted whole";
    EXPECT_EQ(window.pixels.screen->pixels, scene) << c.name << ": the whole scene on the screen";
    EXPECT_FALSE(window.session.nextFrameAt()) << c.name << ": then at rest";
  }
}

TEST(Session, APresentThatCallsBackDrawsNoFrameInsideIt) {
  Window window;
  window.frame(0);
  window.tapTruck();
  int acquiredInside = -1;
  window.pixels.duringPresent = [&] {
    const int before = window.pixels.acquired;
    window.frame(0.6);
    acquiredInside = window.pixels.acquired - before;
  };
  window.frame(0.5);
  EXPECT_EQ(acquiredInside, 0);
  EXPECT_TRUE(window.wantsFrameBy(1)) << "the truck goes on at the next turn";
}

}  // namespace
