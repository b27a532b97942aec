// What pulley's frames cost to paint with the real pictures (from assets/) and the real
// painter (src/raster) into pixels in memory, as they would go into the window's surface: the
// figures behind the start-up, motion and resize goals.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "my_app.h"
#include "pictures/picture_file.h"
#include "pictures/picture_store.h"
#include "pictures/picture_variants.h"
#include "raster/pixel_canvas.h"
#include "raster/resample.h"
#include "ui/tree.h"

namespace {

constexpr raster::ChannelOrder kOrder = raster::ChannelOrder::Argb;
constexpr const char* kDesk = "assets/desk.png";
constexpr ui::PointerId kMouse{-1, 0};

std::string sourcePath(const std::string& asset) {
  return std::string(PULLEY_SOURCE_DIR) + "/" + asset;
}

raster::Sprite decode(const std::string& asset, benchmark::State& state) {
  raster::Sprite sprite = pictures::readPictureFile(sourcePath(asset), kOrder).sprite;
  if (sprite.empty()) state.SkipWithError(("cannot decode " + asset).c_str());
  return sprite;
}

// A window's pixels in memory, kept when the window shrinks and grows again, so that no
// benchmark times the allocation.
class Pixels {
 public:
  void resize(ui::PixelSize size) {
    const auto needed =
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
    if (needed > memory_.size()) memory_.resize(needed);
    view_ = {memory_.data(), size.width, size.height, size.width};
  }
  const raster::PixelView& view() const { return view_; }

 private:
  std::vector<std::uint32_t> memory_;
  raster::PixelView view_;
};

// pulley's page in a window of `size` pixels at one pixel per logical pixel, with its pictures
// from assets/ as pulley chooses and scales them, after its first frame.
class Page {
 public:
  explicit Page(ui::PixelSize size)
      : files_(std::string(PULLEY_SOURCE_DIR) + "/"),
        pictures_(files_, kOrder, reports_),
        tree_(MyApp{}.build(), pictures_, reports_) {
    resize(size);
    frame();
  }

  void resize(ui::PixelSize size) {
    pixels_.resize(size);
    tree_.setMetrics({{static_cast<double>(size.width), static_cast<double>(size.height)}, 0, 1});
  }

  // One frame `seconds` after the last; returns how many pixels it painted.
  long frame(double seconds = 1.0 / 60) {
    now_ += seconds;
    raster::PixelCanvas canvas(pixels_.view(), kOrder, pictures_);
    long painted = 0;
    for (const ui::PixelRect& area : tree_.frame(ui::Seconds{now_}, canvas)) {
      painted += static_cast<long>(area.width) * area.height;
    }
    return painted;
  }

  void tapTruck() {
    const ui::Rect truck = tree_.laidOut().at(1).area;
    const ui::Point middle{truck.left + truck.width / 2, truck.top + truck.height / 2};
    tree_.pointerDown(kMouse, middle);
    tree_.pointerUp(kMouse, middle);
  }

  double truckLeft() const { return tree_.laidOut().at(1).area.left; }
  ui::Tree& tree() { return tree_; }
  bool pictureFailed() const { return !stream_.str().empty(); }

 private:
  std::ostringstream stream_;
  ui::StreamReports reports_{stream_};
  pictures::PictureFiles files_;
  pictures::PictureStore pictures_;
  ui::Tree tree_;
  Pixels pixels_;
  double now_ = 0;
};

// How much a frame painted on average, as the benchmark's label.
void labelPixels(benchmark::State& state, long painted) {
  if (state.iterations() == 0) return;
  state.SetLabel(std::to_string(painted / static_cast<long>(state.iterations())) +
                 " pixels a frame");
}

ui::PixelSize windowOf(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

// Reading and decoding a picture variant, as at start-up: desk.png is the largest picture a
// 1280 x 720 window needs, desk@2x.png a 2560 x 1440 one.
void BM_DecodeDesk(benchmark::State& state) {
  const std::string asset = pictures::variantPath(kDesk, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(decode(asset, state));
}
BENCHMARK(BM_DecodeDesk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The desk scaled once for a 2400 x 1350 window (drawn 1680 x 945) from its 2x picture, as
// after a resize.
void BM_ResampleDeskFrom2x(benchmark::State& state) {
  const raster::Sprite desk = decode(pictures::variantPath(kDesk, 2), state);
  for (auto _ : state) benchmark::DoNotOptimize(raster::resample(desk, {1680, 945}));
}
BENCHMARK(BM_ResampleDeskFrom2x)->Unit(benchmark::kMillisecond);

// A motion frame in which the truck moves by one pixel (and the mass as its motion says): the
// damage painted and nothing else.
void BM_TruckStep(benchmark::State& state) {
  Page page(windowOf(state));
  page.tapTruck();
  page.frame();
  // How long the truck takes to move one pixel, from where it is drawn.
  const double before = page.truckLeft();
  page.frame(1);
  const double perPixel = 1 / std::abs(page.truckLeft() - before);
  long painted = 0;
  for (auto _ : state) {
    if (!page.tree().nextFrameAt().has_value()) {
      // The motion ended: send the truck back, outside the timing.
      state.PauseTiming();
      page.tapTruck();
      page.frame();
      page.frame(perPixel);
      state.ResumeTiming();
    }
    painted += page.frame(perPixel);
  }
  labelPixels(state, painted);
  if (page.pictureFailed()) state.SkipWithError("a picture could not be loaded");
}
BENCHMARK(BM_TruckStep)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMicrosecond);

// The whole page painted again with pictures already scaled, as after an expose.
void BM_FullRepaint(benchmark::State& state) {
  Page page(windowOf(state));
  long painted = 0;
  for (auto _ : state) {
    page.tree().repaintAll();
    painted += page.frame();
  }
  labelPixels(state, painted);
  if (page.pictureFailed()) state.SkipWithError("a picture could not be loaded");
}
BENCHMARK(BM_FullRepaint)->Args({1280, 720})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// A resize between 2560 x 1440 and 2400 x 1350 (each iteration one of them): every picture
// scaled to its new size, then the whole page painted.
void BM_ResizeFrom2560(benchmark::State& state) {
  Page page({2560, 1440});
  bool smaller = false;
  for (auto _ : state) {
    smaller = !smaller;
    page.resize(smaller ? ui::PixelSize{2400, 1350} : ui::PixelSize{2560, 1440});
    benchmark::DoNotOptimize(page.frame());
  }
  if (page.pictureFailed()) state.SkipWithError("a picture could not be loaded");
}
BENCHMARK(BM_ResizeFrom2560)->Unit(benchmark::kMillisecond);

}  // namespace
