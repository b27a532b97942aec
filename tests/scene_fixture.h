#pragma once

// The application's scene as the tests see it: its pictures, where their boxes are and where to
// tap them, all worked out by hand so that a fault in the layout cannot hide in the expectations.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "fakes.h"
#include "my_app.h"
#include "ui/tree.h"

namespace scene {

inline constexpr const char* kDesk = "assets/desk.png";
inline constexpr const char* kTruck = "assets/truckL.png";
inline constexpr const char* kMass = "assets/massa.png";

// The pictures' boxes in logical pixels, bottom to top.
struct Boxes {
  ui::Rect desk;
  ui::Rect truck;
  ui::Rect mass;
};

inline const Boxes kRestAt1280x720{
    {128, 36, 896, 504}, {384, 118.8, 320, 79.2}, {92.16, 396, 128, 57.6}};
inline const Boxes kMovedAt1280x720{
    {128, 36, 896, 504}, {640, 118.8, 320, 79.2}, {92.16, 230.4, 128, 57.6}};
inline const Boxes kRestAt1000x600{{100, 30, 700, 420}, {300, 99, 250, 66}, {72, 330, 100, 48}};
inline const Boxes kMovedAt1000x600{{100, 30, 700, 420}, {500, 99, 250, 66}, {72, 192, 100, 48}};

// Points inside the pictures at 1280 x 720, the truck's at its middle.
inline constexpr ui::Point kTruckAtRest{544, 158};
inline constexpr ui::Point kTruckMoved{800, 158};
inline constexpr ui::Point kMassAtRest{156, 440};
inline constexpr ui::Point kMassMoved{156, 260};

inline void tap(ui::Tree& tree, ui::Point at, ui::Button button = ui::Button::Primary) {
  tree.pointerDown({}, at, button);
  tree.pointerUp({}, at);
}

inline ui::Point centre(const ui::Rect& r) {
  return {r.left + r.width / 2, r.top + r.height / 2};
}

// Equal to rounding: the layout multiplies fractions of the page.
inline void expectBox(const ui::Rect& actual, const ui::Rect& expected, const std::string& what) {
  constexpr double kRoundOff = 1e-9;
  EXPECT_NEAR(actual.left, expected.left, kRoundOff) << what;
  EXPECT_NEAR(actual.top, expected.top, kRoundOff) << what;
  EXPECT_NEAR(actual.width, expected.width, kRoundOff) << what;
  EXPECT_NEAR(actual.height, expected.height, kRoundOff) << what;
}

// The whole application, headless: the real shell and home page on a fake clock, a recording
// canvas and a loader that decodes nothing. The first frame is drawn at 0 s.
// A plain class, so a case table can make a fresh scene for each case; SceneTest is the same
// as a fixture.
class Scene {
 public:
  explicit Scene(ui::Metrics metrics = {{1280, 720}, 0, 1},
                 std::set<std::string> brokenPictures = {})
      : tree_(MyApp{}.build(), loader_, reports_) {
    loader_.broken = std::move(brokenPictures);
    tree_.setMetrics(metrics);
    frame(0);
  }

  // As a host draws one: the frame, then what assistive technology is to hear of it.
  void frame(double seconds) {
    canvas_.reset();
    tree_.frame(ui::Seconds{seconds}, canvas_);
    news_ = tree_.takeAccessibilityNews();
  }

  void resize(double width, double height) { tree_.setMetrics({{width, height}, 0, 1}); }

  void tap(ui::Point at, ui::Button button = ui::Button::Primary) { scene::tap(tree_, at, button); }
  // A tap where the picture is drawn now, wherever it is on its way.
  void tapWhereDrawn(const char* asset) { tap(centre(area(asset))); }

  ui::Rect area(const std::string& asset) const {
    for (const auto& laidOut : tree_.laidOut()) {
      if (laidOut.asset == asset) return laidOut.area;
    }
    ADD_FAILURE() << asset << " was not laid out";
    return {};
  }
  double truckLeft() const { return area(kTruck).left; }
  double massTop() const { return area(kMass).top; }

  // Every box where `expected` puts it, every picture shown, and the tree asleep.
  void expectScene(const Boxes& expected, const std::string& when) const {
    ASSERT_EQ(tree_.laidOut().size(), 3u) << when;
    const ui::Rect boxes[] = {expected.desk, expected.truck, expected.mass};
    for (std::size_t i = 0; i < 3; ++i) {
      expectBox(tree_.laidOut()[i].area, boxes[i], when + ": " + tree_.laidOut()[i].asset);
    }
    EXPECT_EQ(tree_.shown().items.size(), 3u - loader_.broken.size()) << when;
    EXPECT_FALSE(tree_.nextFrameAt().has_value()) << when << ": at rest it sleeps";
  }

  testing_support::FakeImageLoader loader_;
  testing_support::ReportLog reports_;
  testing_support::RecordingCanvas canvas_;
  ui::Tree tree_;
  ui::AccessibilityNews news_;  // of the last frame
};

class SceneTest : public ::testing::Test, public Scene {
 protected:
  using Scene::Scene;
};

}  // namespace scene
