// What keyboard users and screen readers get of the page: focus over the truck and the mass,
// their ring, the items and notices hosts hand on, and the presenter's blank screen.

#include "ui/accessibility.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene_fixture.h"

namespace {

using scene::kMassAtRest;
using scene::kRestAt1280x720;
using scene::kTruckAtRest;

// The scheme's primary and on-primary roles for the page's seed colour.
constexpr ui::Color kRingColor = 0xFF6F43C0;
constexpr ui::Color kHaloColor = 0xFFFFFFFF;

// An empty optional, meaning that no item has the focus.
constexpr std::optional<std::size_t> kNone;
// These index accessibleItems(), which lists the truck before the mass. The display items in
// shown() are counted separately, and there the truck is at 1.
constexpr std::size_t kTruckItem = 0;
constexpr std::size_t kMassItem = 1;

// The scene driven from the keyboard.
class KeyboardScene : public scene::Scene {
 public:
  // Presses keys as the desktop host does: "Tab", "Shift+Tab", "Space", or "Click truck",
  // "Click mass", "Click page" for a pointer tap; a frame follows each, a tenth of a second
  // later.
  void press(const std::vector<std::string>& keys) {
    // Keys run in order. A string that matches none of the names presses nothing but still gets
    // its frame.
    for (const std::string& key : keys) {
      if (key == "Tab") tree_.focusNext(true);
      if (key == "Shift+Tab") tree_.focusPrevious(true);
      if (key == "Space") tree_.activate();
      if (key == "Click truck") tap(kTruckAtRest);
      if (key == "Click mass") tap(kMassAtRest);
      if (key == "Click page") tap({1200, 700});
      // The clock moves on before the frame, so the first key's frame is at 0.1 and the second's
      // at 0.2.
      frame(now_ += 0.1);
    }
  }

  // Time of the latest frame that press() ran; tests add to it to look further ahead.
  double now_ = 0;
};

// Both a gtest fixture and a scene, so single-run tests use the scene's members directly, while
// the table tests build a plain KeyboardScene for each row.
class Keyboard : public ::testing::Test, public KeyboardScene {};

TEST_F(Keyboard, KeySequencesLeaveFocusAndStateWhereAUserExpects) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::optional<std::size_t> focused;
    // One expectation serves both items, because pressing either flips the same page state.
    bool pressed;
    // Kept apart from `focused`, since a click moves the focus to an item without showing a ring.
    bool ringShown;
  };
  // In the row {"Click mass", "Tab"} the click focuses item 1 and sets the flag, then Tab wraps
  // round to item 0 and shows the ring, leaving the flag set.
  const Case cases[] = {
      {"nothing pressed", {}, kNone, false, false},
      {"tab reaches the truck first", {"Tab"}, kTruckItem, false, true},
      {"then the mass", {"Tab", "Tab"}, kMassItem, false, true},
      {"and round to the truck", {"Tab", "Tab", "Tab"}, kTruckItem, false, true},
      {"shift+tab starts from the mass", {"Shift+Tab"}, kMassItem, false, true},
      {"shift+tab goes back", {"Tab", "Tab", "Shift+Tab"}, kTruckItem, false, true},
      {"space presses the focused truck", {"Tab", "Space"}, kTruckItem, true, true},
      {"space presses the focused mass", {"Tab", "Tab", "Space"}, kMassItem, true, true},
      {"space with nothing focused acts as before", {"Space"}, kNone, true, false},
      {"space twice sends it back", {"Tab", "Space", "Space"}, kTruckItem, false, true},
      {"a click hides the ring and takes focus", {"Tab", "Click mass"}, kMassItem, true, false},
      {"tab after a click shows it again, next on", {"Click mass", "Tab"}, kTruckItem, true, true},
      {"a click beside them leaves none focused", {"Tab", "Click page"}, kNone, false, false},
      {"and tab starts again at the truck",
       {"Tab", "Tab", "Click page", "Tab"},
       kTruckItem,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each row, so focus and state from one sequence can't leak into the next.
    KeyboardScene run;
    run.press(c.keys);
    const std::vector<ui::AccessibleItem>& items = run.tree_.accessibleItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(run.tree_.focused(), c.focused);
    EXPECT_EQ(run.tree_.focusRingShown(), c.ringShown);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].pressed, c.pressed) << "both show the page's one flag";
      // An empty optional equals no index, so the kNone rows expect both items to be unfocused.
      EXPECT_EQ(items[i].focused, c.focused == i);
    }
    // A visible ring is three nested outlines: halo, ring, halo.
    EXPECT_EQ(run.tree_.shown().rings.size(), c.ringShown ? 3u : 0u);
  }
}

TEST_F(Keyboard, TheItemsAreTheTruckAndTheMassWhereTheyAreDrawn) {
  const std::vector<ui::AccessibleItem>& items = tree_.accessibleItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "Truck");
  EXPECT_EQ(items[1].name, "Mass");
  scene::expectBox(items[0].box, kRestAt1280x720.truck, "truck");
  scene::expectBox(items[1].box, kRestAt1280x720.mass, "mass");
  EXPECT_EQ(tree_.pageDescription(), "A truck on a desk pulls a mass over a pulley");
}

TEST_F(Keyboard, TheRingSurroundsTheFocusedPictureAndMovesWithIt) {
  press({"Tab"});
  // The truck's box at rest in device pixels is {384, 119, 320, 79}; outwards: a pixel of gap,
  // a pixel of halo, two of ring, a pixel of halo.
  const std::vector<ui::DisplayRing> expected = {
      {{379, 114, 330, 89}, 1, kHaloColor},
      {{380, 115, 328, 87}, 2, kRingColor},
      {{382, 117, 324, 83}, 1, kHaloColor},
  };
  // The offsets add up from the picture: the inner halo's box lies 2 pixels out (gap and halo),
  // the ring's 4 and the outer halo's 5. So the left edges are 384 - 2 = 382, 380 and 379, and
  // each width grows by twice the offset, as in 320 + 10 = 330.
  EXPECT_EQ(tree_.shown().rings, expected);
  bool ringPainted = false;
  for (const auto& fill : canvas_.fills) ringPainted |= fill.color == kRingColor;
  EXPECT_TRUE(ringPainted) << "the frame after Tab paints the ring";

  press({"Space"});
  // Looks four seconds past the Space frame without changing now_, so the frame below at now_ + 9
  // counts from the same moment.
  frame(now_ + 4);
  const int truckLeft = tree_.shown().items[1].box.left;
  // Entry 1 is the coloured ring, whose box starts 4 pixels left of the truck's.
  EXPECT_EQ(tree_.shown().rings[1].box.left, truckLeft - 4) << "half-way, the ring goes along";
  frame(now_ + 9);
  EXPECT_EQ(tree_.shown().rings[1].box.left, 640 - 4);
}

TEST_F(Keyboard, HighContrastColoursReplaceTheThemesOnTheRing) {
  press({"Tab"});
  // The first colour is the ring's and the second the halo's, as the two checks below show.
  tree_.setSystemFocusColors(ui::FocusColors{0xFF00FFFF, 0xFF000000});
  frame(now_ += 0.1);
  EXPECT_EQ(tree_.shown().rings[1].color, 0xFF00FFFFu);
  EXPECT_EQ(tree_.shown().rings[0].color, 0xFF000000u);
}

TEST_F(Keyboard, BlankingHidesTheSceneWhileItMovesOnAndBringsItBackAsItIsThen) {
  tree_.setBlank(0xFF000000);
  frame(0.1);
  EXPECT_EQ(tree_.shown().background, 0xFF000000u);
  EXPECT_TRUE(tree_.shown().items.empty());
  ASSERT_EQ(canvas_.fills.size(), 1u) << "one fill of the whole page";
  EXPECT_EQ(canvas_.fills[0].area, (ui::PixelRect{0, 0, 1280, 720}));

  // With nothing focused this flips the page's state, as the "space with nothing focused" row
  // expects, so the motion starts behind the blank.
  tree_.activate();
  frame(0.2);
  frame(9.2);
  // Lifting the blank shows up in the next frame, by which time the nine-second motion is over.
  tree_.setBlank(std::nullopt);
  frame(9.3);
  expectScene(scene::kMovedAt1280x720, "the scene went on behind the blank");
  EXPECT_EQ(tree_.shown().items.size(), 3u);
}

// When the hosts hear of changes, from the page as a user drives it.
TEST_F(Keyboard, HostsHearOfFocusAndStateAtOnceOfBoxesAtMostFourTimesASecondAndOfNothingAtRest) {
  int told = 0;
  std::vector<std::string_view> announced;
  // Reads the news after each frame, counting the frames that report changed items and collecting
  // announcements in order.
  const auto step = [&](double at) {
    frame(at);
    told += news_.itemsChanged;
    if (news_.announcement) announced.push_back(*news_.announcement);
  };
  step(1);
  EXPECT_EQ(told, 0) << "at rest";
  tree_.focusNext(true);
  step(1.1);
  EXPECT_EQ(told, 1) << "focus at once";
  tap(kTruckAtRest);
  // Drops the count so far, so that only reports from the motion are measured.
  told = 0;
  // Frames every 10 ms through the whole motion (nine seconds and a bit).
  for (int i = 1; i <= 950; ++i) step(1.1 + i * 0.01);
  // The loop covers 9.5 seconds, so four reports a second allow at most 38; the lower bound leaves
  // room for the still part at the end.
  EXPECT_GE(told, 30) << "about four a second while the pictures move";
  EXPECT_LE(told, 38) << "about four a second while the pictures move";
  const std::vector<ui::AccessibleItem> last = tree_.accessibleItems();
  scene::expectBox(last[0].box, scene::kMovedAt1280x720.truck, "told where it came to rest");
  const int toldBefore = told;
  for (int i = 1; i <= 100; ++i) step(11 + i * 0.1);
  EXPECT_EQ(told, toldBefore) << "nothing at rest";
  // One entry for the whole run so far: neither the focus change nor coming to rest adds another.
  EXPECT_EQ(announced, std::vector<std::string_view>{"The truck drives right and the mass rises."});

  tap(scene::kTruckMoved);
  // The loop above also ended at 21, so the announcement comes without the clock moving on.
  step(21);
  EXPECT_EQ(announced.back(), "The truck drives back and the mass comes down.");
}

TEST_F(Keyboard, OnlyATapIsAnnounced) {
  struct Case {
    const char* name;
    void (*act)(KeyboardScene&);
  };
  const Case cases[] = {
      {"the first frame", [](KeyboardScene&) {}},
      {"a resize", [](KeyboardScene& k) { k.resize(1000, 600); }},
      {"two flips before a frame",
       [](KeyboardScene& k) {
         // Both taps flip the one flag, so it is back where it began when the first frame looks at
         // it.
         k.tap(kTruckAtRest);
         k.tap(kMassAtRest);
       }},
      {"moving the focus", [](KeyboardScene& k) { k.tree_.focusNext(true); }},
  };
  for (const Case& c : cases) {
    KeyboardScene run;
    // The action runs before the scene's frame at 1, so its effects are judged in that frame's
    // news.
    c.act(run);
    run.frame(1);
    EXPECT_FALSE(run.news_.announcement) << c.name;
  }
}

}  // namespace
