// The headless frame step of pulley's page (rebuild, compare, lay out, build the paint list
// and paint it to a canvas that does nothing) and the easing solve it runs for each motion.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "my_app.h"
#include "ui/canvas.h"
#include "ui/images.h"
#include "ui/tree.h"
#include "ui/values/easing.h"

namespace {

class NullCanvas final : public ui::Canvas {
 public:
  void fill(ui::PixelRect area, ui::Color color) override {
    benchmark::DoNotOptimize(area);
    benchmark::DoNotOptimize(color);
  }
  void drawImage(ui::ImageId image, ui::PixelRect box, ui::PixelRect clip) override {
    benchmark::DoNotOptimize(image);
    benchmark::DoNotOptimize(box);
    benchmark::DoNotOptimize(clip);
  }
};

class CountingLoader final : public ui::ImageLoader {
 public:
  ui::ImageLoad load(const std::string&) override { return {next_++, {}}; }

 private:
  ui::ImageId next_ = 0;
};

constexpr double kFrame = 1.0 / 60;
// Inside the truck at rest, in a 1280 x 720 window.
constexpr ui::Point kTruck{0.425 * 1280, 0.22 * 720};
constexpr ui::PointerId kMouse{-1, 0};

// pulley's page in a 1280 x 720 window after its first frame.
struct Page {
  Page() : tree(MyApp{}.build(), loader, reports) {
    tree.setMetrics({{1280, 720}, 0, 1});
    tree.frame(ui::Seconds{0}, canvas);
  }

  void tap(ui::Point at) {
    tree.pointerDown(kMouse, at);
    tree.pointerUp(kMouse, at);
  }

  CountingLoader loader;
  std::ostringstream stream;
  ui::StreamReports reports{stream};
  NullCanvas canvas;
  ui::Tree tree;
};

void BM_FrameAtRest(benchmark::State& state) {
  Page page;
  double now = 0;
  for (auto _ : state) page.tree.frame(ui::Seconds{now += kFrame}, page.canvas);
}
BENCHMARK(BM_FrameAtRest);

// Every frame of a motion but its first: no rebuild, the motions advance.
void BM_FrameDuringMotion(benchmark::State& state) {
  Page page;
  page.tap(kTruck);
  page.tree.frame(ui::Seconds{1}, page.canvas);
  long frame = 0;
  for (auto _ : state) {
    // Stays inside the truck's 8 s motion, so every frame moves both pictures.
    page.tree.frame(ui::Seconds{1 + kFrame * static_cast<double>(++frame % 400)}, page.canvas);
  }
  if (!page.tree.nextFrameAt().has_value())
    state.SkipWithError("the motion ended during the benchmark");
}
BENCHMARK(BM_FrameDuringMotion);

// The first frame of a motion: a tap's rebuild, matched against the previous page.
void BM_FrameAfterTap(benchmark::State& state) {
  Page page;
  double now = 1;
  for (auto _ : state) {
    // Each frame comes after the last motion ended, so the truck rests where it is drawn.
    const ui::Rect truck = page.tree.laidOut().at(1).area;
    page.tap({truck.left + truck.width / 2, truck.top + truck.height / 2});
    page.tree.frame(ui::Seconds{now += 10}, page.canvas);
  }
}
BENCHMARK(BM_FrameAfterTap);

void BM_FastOutSlowIn(benchmark::State& state) {
  double t = 0;
  for (auto _ : state) {
    t += 0.0137;
    if (t > 1) t -= 1;
    benchmark::DoNotOptimize(ui::fastOutSlowIn(t));
  }
}
BENCHMARK(BM_FastOutSlowIn);

}  // namespace
