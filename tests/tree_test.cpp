#include "ui/tree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "fakes.h"

namespace {

using testing_support::FakeImageLoader;
using testing_support::RecordingCanvas;
using ui::Seconds;

// A page with two overlapping tap targets: "low" at (0,0) 100x100 under "high" at (50,50)
// 100x100.
class TwoTargets final : public ui::Component {
 public:
  ui::Page build(ui::Context& context) override {
    const ui::Size size = context.metrics().size;
    // The counter is captured by reference to a member, so taps add up across rebuilds of the page
    // for as long as the component lives.
    const auto target = [this](double at, int& taps, const char* asset) {
      return ui::placed({at, at}, {100, 100}, {},
                        ui::tapTarget([&taps] { ++taps; }, ui::picture(asset)));
    };
    return {size,
            ui::layers({target(0, lowTaps, "low.png"), target(50, highTaps, "high.png")}),
            {},
            {}};
  }
  int lowTaps = 0;
  int highTaps = 0;
};

class TreeTest : public ::testing::Test {
 protected:
  // Taps need a layout to hit, so the first frame is drawn here.
  TreeTest() : tree_(shell(), loader_, reports_) {
    tree_.setMetrics({{400, 300}, 0, 1});
    tree_.frame(Seconds{0}, canvas_);
  }

  ui::Shell shell() { return testing_support::shellOf(page_); }

  void tap(ui::Point at, ui::PointerId pointer = {}) {
    tree_.pointerDown(pointer, at);
    tree_.pointerUp(pointer, at);
  }

  FakeImageLoader loader_;
  testing_support::ReportLog reports_;
  RecordingCanvas canvas_;
  // Must stay above tree_: shell() fills it while tree_ is being initialized, and a null
  // initializer running later would undo that.
  TwoTargets* page_ = nullptr;
  ui::Tree tree_;
};

TEST_F(TreeTest, TheTopTargetUnderThePointerTapsAtPointerUp) {
  // (75, 75) lies in both boxes, which share the square from 50 to 100; the later layer is on top
  // and takes the tap alone.
  tree_.pointerDown({}, {75, 75});
  EXPECT_EQ(page_->highTaps, 0) << "nothing happens at pointer-down";
  tree_.pointerUp({}, {75, 75});
  EXPECT_EQ(page_->highTaps, 1);
  EXPECT_EQ(page_->lowTaps, 0);

  tap({25, 25});
  EXPECT_EQ(page_->lowTaps, 1);
  tap({300, 250});
  EXPECT_EQ(page_->lowTaps + page_->highTaps, 2) << "bare background";
}

TEST_F(TreeTest, WhatCountsAsATap) {
  struct Case {
    const char* name;
    std::vector<ui::Point> moves;
    ui::Point up;
    ui::Button button;
    bool cancelled;
    bool taps;
  };
  // Each press starts at (25, 25). A slip to (37, 37) is about 17 away and still taps, while 18.5
  // does not, so the slop ends between the two. Leaving it once spoils the tap for good, even when
  // the pointer comes back to where it started.
  const std::vector<Case> cases = {
      {"still", {}, {25, 25}, ui::Button::Primary, false, true},
      {"small slip", {{30, 30}}, {37, 37}, ui::Button::Primary, false, true},
      {"up just beyond the slop", {}, {25 + 18.5, 25}, ui::Button::Primary, false, false},
      {"dragged away and back", {{80, 25}}, {25, 25}, ui::Button::Primary, false, false},
      {"secondary button", {}, {25, 25}, ui::Button::Secondary, false, false},
      {"middle button", {}, {25, 25}, ui::Button::Middle, false, false},
      {"cancelled touch", {}, {25, 25}, ui::Button::Primary, true, false},
  };
  for (const Case& c : cases) {
    // The page lives through all the cases, so only the difference counts.
    const int before = page_->lowTaps;
    tree_.pointerDown({}, {25, 25}, c.button);
    for (ui::Point move : c.moves) tree_.pointerMove({}, move);
    if (c.cancelled) tree_.pointerCancel({});
    // Sent after a cancel as well: a late pointer-up must not bring the tap back.
    tree_.pointerUp({}, c.up);
    EXPECT_EQ(page_->lowTaps - before, c.taps ? 1 : 0) << c.name;
  }
}

TEST_F(TreeTest, EachFingerIsItsOwnPointer) {
  // The ids share their first part and differ only in the second, so both parts must tell pointers
  // apart. The presses overlap in time, and the second finger lifts first.
  const ui::PointerId first{7, 1};
  const ui::PointerId second{7, 2};
  tree_.pointerDown(first, {25, 25});
  tree_.pointerDown(second, {125, 125});
  tree_.pointerUp(second, {125, 125});
  tree_.pointerUp(first, {25, 25});
  EXPECT_EQ(page_->lowTaps, 1);
  EXPECT_EQ(page_->highTaps, 1);
}

TEST_F(TreeTest, AnEmptyPageDrawsNothingAndTakesNoTaps) {
  // One zero side is enough to make the page empty. The tap lands where the low target was in the
  // fixture's frame, so an old layout left in place would show up as a count.
  for (ui::Size empty : {ui::Size{0, 300}, ui::Size{400, 0}}) {
    tree_.setMetrics({empty, 0, 1});
    canvas_.reset();
    tree_.frame(Seconds{1}, canvas_);
    EXPECT_TRUE(canvas_.fills.empty());
    EXPECT_TRUE(canvas_.images.empty());
    tap({25, 25});
    EXPECT_EQ(page_->lowTaps, 0);
  }
}

TEST_F(TreeTest, ABrokenPictureIsReportedOnceAndLeftOut) {
  FakeImageLoader loader;
  loader.broken = {"low.png"};
  testing_support::ReportLog reports;
  // shell() points page_ at this tree's page, so the tap count at the end belongs to it and not to
  // the fixture's tree.
  ui::Tree tree(shell(), loader, reports);
  tree.setMetrics({{400, 300}, 0, 1});
  for (double t : {0.0, 1.0, 2.0}) {
    canvas_.reset();
    // A new width each round, 400, 401, 402, gives every frame something to redo; a failed load
    // that was not remembered would be tried and reported again.
    tree.setMetrics({{400.0 + t, 300}, 0, 1});
    tree.frame(Seconds{t}, canvas_);
    ASSERT_EQ(canvas_.images.size(), 1u);
    EXPECT_EQ(canvas_.images[0].image, loader.ids.at("high.png"));
  }
  EXPECT_EQ(reports.str(), "cannot load picture low.png: no such file\n");
  EXPECT_EQ(loader.loads.at("low.png"), 1);
  EXPECT_EQ(loader.loads.at("high.png"), 1);

  tree.pointerDown({}, {25, 25});
  tree.pointerUp({}, {25, 25});
  EXPECT_EQ(page_->lowTaps, 1) << "its box still takes taps";
}

TEST_F(TreeTest, ActivationTapsTheFirstTargetInLayoutOrderNotTheTopOne) {
  // Low is laid out first and high is drawn on top, so this order is the reverse of what a pointer
  // meets where they overlap.
  tree_.activate();
  EXPECT_EQ(page_->lowTaps, 1);
  EXPECT_EQ(page_->highTaps, 0);
}

// A page of one picture and no tap target.
class NoTargets final : public ui::Component {
 public:
  ui::Page build(ui::Context& context) override {
    return {context.metrics().size, ui::picture("low.png"), {}, {}};
  }
};

TEST_F(TreeTest, ActivationDoesNothingWhereNoTargetIsShown) {
  struct Case {
    const char* name;
    ui::Size size;
    bool framed;
  };
  const Case cases[] = {
      {"before the first frame", {400, 300}, false},
      {"no width", {0, 300}, true},
      {"no height", {400, 0}, true},
  };
  for (const Case& c : cases) {
    TwoTargets* page = nullptr;
    ui::Tree tree(testing_support::shellOf(page), loader_, reports_);
    tree.setMetrics({c.size, 0, 1});
    if (c.framed) tree.frame(Seconds{0}, canvas_);
    tree.activate();
    EXPECT_EQ(page->lowTaps + page->highTaps, 0) << c.name;
  }

  NoTargets* bare = nullptr;
  ui::Tree tree(testing_support::shellOf(bare), loader_, reports_);
  tree.setMetrics({{400, 300}, 0, 1});
  tree.frame(Seconds{0}, canvas_);
  tree.activate();
  EXPECT_FALSE(tree.nextFrameAt().has_value()) << "a page without tap targets";
  EXPECT_TRUE(tree.frame(Seconds{1}, canvas_).empty()) << "a later frame paints nothing";
}

TEST_F(TreeTest, SleepsWhenNothingIsPending) {
  EXPECT_FALSE(tree_.nextFrameAt().has_value());
  tree_.setMetrics({{400, 300}, 0, 1});
  EXPECT_FALSE(tree_.nextFrameAt().has_value()) << "the same metrics again change nothing";
  tree_.setMetrics({{500, 300}, 0, 1});
  EXPECT_TRUE(tree_.nextFrameAt().has_value());
  tree_.frame(Seconds{1}, canvas_);
  EXPECT_FALSE(tree_.nextFrameAt().has_value());
}

}  // namespace
