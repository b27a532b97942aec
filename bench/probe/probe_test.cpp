// The probe's own reasoning, away from any X server: how it reads the scene description, when
// a window counts as drawn all over, and how it judges the truck's pace. A fault here would
// not fail a benchmark; it would print wrong figures.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scene.h"
#include "truck_pace.h"
#include "window_coverage.h"

namespace {

struct Rect {
  int x, y, width, height;
};

// What counts is which pixels were hit, not how much area was added. In the last case two pieces
// of 40 by 15 add up to 1200 pixels, exactly 40 times 30, yet the lower half was never drawn.
TEST(WindowCoverage, CompleteOnlyWhenEveryPixelWasDrawn) {
  struct Case {
    const char* name;
    std::vector<Rect> drawn;
    bool complete;
  };
  const Case cases[] = {
      {"nothing drawn", {}, false},
      {"the whole window at once", {{0, 0, 40, 30}}, true},
      {"larger than the window", {{-5, -5, 100, 100}}, true},
      {"two halves side by side", {{0, 0, 20, 30}, {20, 0, 20, 30}}, true},
      {"top and bottom, overlapping", {{0, 0, 40, 20}, {0, 10, 40, 20}}, true},
      {"a column left out", {{0, 0, 19, 30}, {20, 0, 20, 30}}, false},
      {"the last row left out", {{0, 0, 40, 29}}, false},
      {"small pieces in any order",
       {{30, 0, 10, 30}, {0, 15, 30, 15}, {10, 0, 20, 15}, {0, 0, 10, 15}},
       true},
      {"drawn outside only", {{40, 0, 10, 30}, {0, 30, 40, 5}}, false},
      {"the same piece twice", {{0, 0, 40, 15}, {0, 0, 40, 15}}, false},
  };
  for (const Case& c : cases) {
    probe::WindowCoverage coverage;
    coverage.reset(40, 30);
    for (const Rect& r : c.drawn) coverage.add(r.x, r.y, r.width, r.height);
    EXPECT_EQ(coverage.complete(), c.complete) << c.name;
  }
}

// A window complete at 40 by 30 is incomplete once it grows to 60 by 30, until a drawing reaches
// the 20 new columns too.
TEST(WindowCoverage, StartsOverAtANewSize) {
  probe::WindowCoverage coverage;
  coverage.reset(40, 30);
  coverage.add(0, 0, 40, 30);
  coverage.reset(60, 30);
  EXPECT_FALSE(coverage.complete());
  coverage.add(0, 0, 60, 30);
  EXPECT_TRUE(coverage.complete());
}

// The result is an index into the row. Index 1 differs from the page only in green, 240 against
// 251, far less than 48; the grey at index 3 is more than 120 away in every channel. A row of bare
// page gives nullopt.
TEST(TruckPace, FindsTheTrucksLeftEnd) {
  constexpr std::uint32_t kPage = 0xFFFBFF;
  const std::vector<std::uint32_t> row = {kPage, 0xFFF0FF, 0xFFFBFF, 0x808080, 0x000000};
  EXPECT_EQ(probe::firstDrawn(row, kPage, 48), 3);  // a faint fringe is not the truck yet
  EXPECT_EQ(probe::firstDrawn(std::vector<std::uint32_t>(5, kPage), kPage, 48), std::nullopt);
}

// No case states when the motion began: the expected figures measure lateness from the earliest
// start that a sample implies. In the 8 ms case, 401 at 0.500 s and 403 at 0.520 s both imply a
// start at 0.490 s, while 402 at 0.518 s implies 0.498 s.
TEST(TruckPace, JudgesEachPositionByWhenItWasDue) {
  // 100 pixels a second from rest at 400: position 400 + k is due k / 100 s after the start.
  constexpr int kRest = 400;
  constexpr double kSpeed = 100;
  struct Case {
    const char* name;
    std::vector<probe::TruckSample> samples;
    double latestMs;
    double positionsPerSecond;  // counted within [0.5 s, 1.5 s)
  };
  const Case cases[] = {
      {"every position on time, whatever the start",
       {{0.3, 400}, {0.51, 401}, {0.52, 402}, {0.53, 403}},
       0,
       3},
      {"one shown 8 ms late", {{0.5, 401}, {0.518, 402}, {0.52, 403}}, 8, 3},
      {"seen again later: only the first sighting counts",
       {{0.5, 401}, {0.51, 402}, {0.6, 402}, {0.61, 402}},
       0,
       2},
      {"positions outside the window are judged, not counted",
       {{0.2, 371 + 100}, {0.45, 396 + 100}, {0.5, 401 + 100}, {1.6, 511 + 100}},
       0,
       1},
      {"only rest seen", {{0.5, 400}, {1.0, 400}}, 0, 0},
  };
  for (const Case& c : cases) {
    // The window is one second long, so the rate equals the number of positions counted. Its start
    // is inclusive: in the fourth case only 501, first seen at 0.5 s, counts.
    const probe::TruckPace pace = probe::truckPace(c.samples, kRest, kSpeed, 0.5, 1.5);
    EXPECT_NEAR(pace.latestMs, c.latestMs, 1e-6) << c.name;
    EXPECT_DOUBLE_EQ(pace.positionsPerSecond, c.positionsPerSecond) << c.name;
  }
}

// A scene file written for one test.
class SceneFile : public testing::Test {
 protected:
  // The temporary stream is destroyed at the end of its statement, which closes the file before
  // the path goes to a reader. A second call replaces the earlier text.
  std::string write(const std::string& text) {
    std::ofstream(path_) << text;
    return path_;
  }
  void TearDown() override { std::remove(path_.c_str()); }

 private:
  std::string path_ = testing::TempDir() + "probe_scene.txt";
};

// The line order matters: the malformed cases expect errors at fixed line numbers, such as 8 for
// the truck's tap, so a line inserted above one of them shifts its number.
constexpr const char* kCompleteScene =
    "# a comment\n"
    "background FFFBFF\n"
    "box desk 0.1 0.05 0.7 0.7\n"
    "page corner 0.02 0.02   # after a point\n"
    "drawn desk_top 0.31 0.289\n"
    "drawn truck_cab 0.4875 0.2145\n"
    "tap mass 0.122 0.59\n"
    "tap truck 0.425 0.22\n"
    "truck_row 0.1925 0.2 0.31125 0.51125\n"
    "truck_seconds 8\n"
    "mass_column 0.122 0.35 0.7 0.55 0.32\n"
    "drawn_distance 48\n"
    "outline desk_left_leg 0.18 0.30 0.40 0.62\n";

TEST_F(SceneFile, ReadsWhatTheProbeNeedsAndSkipsTheRest) {
  const probe::Scene scene = probe::readScene(write(kCompleteScene));
  EXPECT_EQ(scene.background, 0xFFFBFFu);
  // The sizes are asserted because indexing a shorter vector below would run past its end.
  ASSERT_EQ(scene.page.size(), 1u);
  ASSERT_EQ(scene.drawn.size(), 2u);
  EXPECT_EQ(scene.drawn[0].picture, "desk");
  EXPECT_EQ(scene.drawn[1].picture, "truck");
  EXPECT_DOUBLE_EQ(scene.drawn[1].at.x, 0.4875);
  // The mass has a tap too, at 0.122, which must not end up here.
  EXPECT_DOUBLE_EQ(scene.truckTap.x, 0.425);
  EXPECT_DOUBLE_EQ(scene.truckRow.moved, 0.51125);
  EXPECT_DOUBLE_EQ(scene.truckSeconds, 8);
  EXPECT_EQ(scene.drawnDistance, 48);
}

TEST_F(SceneFile, RefusesMalformedOrMissingFacts) {
  struct Case {
    const char* name;
    std::string replace;  // a line of the complete scene
    std::string with;
    std::string error;  // part of the message
  };
  const Case cases[] = {
      {"colour not hex", "background FFFBFF", "background FFFBFG", ":2: background"},
      {"colour too short", "background FFFBFF", "background FFF", ":2: background"},
      {"point without y", "page corner 0.02 0.02", "page corner 0.02", ":4: page"},
      {"point with more", "tap truck 0.425 0.22", "tap truck 0.425 0.22 1", ":8: tap"},
      {"row short", "truck_row 0.1925 0.2 0.31125 0.51125", "truck_row 0.1925 0.2",
       ":9: truck_row"},
      {"no time", "truck_seconds 8", "truck_seconds 0", ":10: truck_seconds"},
      {"no truck tap", "tap truck 0.425 0.22", "", "no truck tap"},
      {"no page point", "page corner 0.02 0.02   # after a point", "", "no page point"},
      {"distance zero", "drawn_distance 48", "drawn_distance 0", ":12: drawn_distance"},
      {"distance not whole", "drawn_distance 48", "drawn_distance 4.5", ":12: drawn_distance"},
      {"no distance", "drawn_distance 48", "", "no drawn_distance"},
      {"unknown kind", "truck_seconds 8", "truck_secs  8  # typo",
       ":10: unknown line: truck_secs 8"},
      {"box short", "box desk 0.1 0.05 0.7 0.7", "box desk 0.1 0.05", ":3: box"},
  };
  for (const Case& c : cases) {
    std::string text = kCompleteScene;
    text.replace(text.find(c.replace), c.replace.size(), c.with);
    try {
      probe::readScene(write(text));
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

// The shared file goes through the same strict reader, so a malformed line or an unknown kind in
// it fails here with an exception. The truck must end to the right of its rest.
TEST(Scene, TheSharedDescriptionReads) {
  const probe::Scene scene = probe::readScene(PULLEY_SCENE_FILE);
  EXPECT_FALSE(scene.page.empty());
  EXPECT_FALSE(scene.drawn.empty());
  EXPECT_GT(scene.truckRow.moved, scene.truckRow.rest);
}

}  // namespace
