#include "size_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "fakes.h"
#include "ui/tree.h"

namespace {

using testing_support::FakeImageLoader;
using testing_support::RecordingCanvas;

// A page that only runs SizeConfig in its build and keeps what it read.
class MetricsProbe final : public ui::Component {
 public:
  ui::Page build(ui::Context& context) override {
    SizeConfig::init(context);
    ++builds;
    width = SizeConfig::screenWidth();
    height = SizeConfig::screenHeight();
    fullHeight = SizeConfig::screenFullHeight();
    return {{width, fullHeight}, ui::layers({}), {}, {}};
  }
  int builds = 0;
  double width = 0;
  double height = 0;
  double fullHeight = 0;
};

struct ProbeTree {
  explicit ProbeTree(const ui::Metrics& metrics)
      : tree(testing_support::shellOf(probe), loader, reports) {
    tree.setMetrics(metrics);
    tree.frame(ui::Seconds{0}, canvas);
  }
  // These stand before tree because its construction uses them, and so they also outlive it. A
  // probe declared after tree would have its null initializer run last and could wipe the pointer
  // filled through shellOf.
  FakeImageLoader loader;
  testing_support::ReportLog reports;
  RecordingCanvas canvas;
  MetricsProbe* probe = nullptr;
  ui::Tree tree;
};

TEST(SizeConfig, ReadingBeforeInitNamesTheValue) {
  SizeConfig::clear();
  const std::pair<double (*)(), std::string> reads[] = {
      {SizeConfig::screenWidth, "screenWidth"},
      {SizeConfig::topInset, "topInset"},
      {SizeConfig::screenFullHeight, "screenFullHeight"},
      {SizeConfig::screenHeight, "screenHeight"},
  };
  for (const auto& [read, name] : reads) {
    try {
      // The read must throw; going on to the next statement is the failure.
      read();
      ADD_FAILURE() << name << " was readable before init";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
}

TEST(SizeConfig, ComputesTheFourValuesUnrounded) {
  struct Case {
    ui::Metrics metrics;
    double width, topInset, fullHeight, height;
  };
  // Height is the full height less the top inset, 719.25 - 0.5 = 718.75 in the last row, and the
  // 1.5 there scales nothing.
  const Case cases[] = {
      {{{1000, 800}, 24, 1}, 1000, 24, 800, 776},
      {{{1280, 720}, 0, 1}, 1280, 0, 720, 720},
      {{{1280.5, 719.25}, 0.5, 1.5}, 1280.5, 0.5, 719.25, 718.75},
  };
  for (const Case& c : cases) {
    ProbeTree page(c.metrics);
    EXPECT_EQ(SizeConfig::screenWidth(), c.width);
    EXPECT_EQ(SizeConfig::topInset(), c.topInset);
    EXPECT_EQ(SizeConfig::screenFullHeight(), c.fullHeight);
    EXPECT_EQ(SizeConfig::screenHeight(), c.height);
  }
}

TEST(SizeConfig, AMetricsChangeRebuildsThePageThatReadThem) {
  ProbeTree page({{800, 600}, 0, 1});
  ASSERT_EQ(page.probe->builds, 1);
  page.tree.setMetrics({{640, 480}, 10, 1});
  ASSERT_TRUE(page.tree.nextFrameAt().has_value());
  page.tree.frame(ui::Seconds{1}, page.canvas);
  EXPECT_EQ(page.probe->builds, 2);
  EXPECT_EQ(page.probe->width, 640);
  EXPECT_EQ(page.probe->height, 470);
  EXPECT_EQ(page.probe->fullHeight, 480);
}

}  // namespace
