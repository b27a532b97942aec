// Painting only what changed must leave exactly the pixels that painting everything would:
// no trail of a picture where it was, no gap where it is; and so must painting it a band of
// rows at a time from a recording, as the browser does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "fakes.h"
#include "my_app.h"
#include "pixel_buffer.h"
#include "raster/bands.h"
#include "raster/pixel_canvas.h"
#include "scene_fixture.h"
#include "ui/canvas_recording.h"
#include "ui/tree.h"

namespace {

// Pictures of any size with opaque, partly transparent and transparent pixels in a pattern
// that differs per picture and per size, so a stale or shifted pixel shows.
class PatternSprites final : public raster::SpriteSource {
 public:
  const raster::Sprite* spriteFor(ui::ImageId image, ui::PixelSize size) override {
    auto& sprite = made_[{image, size.width, size.height}];
    if (sprite.empty()) {
      raster::Bitmap bitmap(size);
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          const std::uint32_t alpha =
              std::uint32_t{0x7F} * ((x * 7 + y * 3 + static_cast<int>(image)) % 3);
          const std::uint32_t colour =
              (static_cast<std::uint32_t>(x * 5 + y + image * 40) & 0xFF) * alpha / 255;
          bitmap.row(y)[x] = (alpha == 0xFE ? 0xFF : alpha) << 24 | colour << 16 | (alpha / 2) << 8;
        }
      }
      sprite = raster::Sprite(bitmap);
    }
    return &sprite;
  }

 private:
  std::map<std::tuple<ui::ImageId, int, int>, raster::Sprite> made_;
};

// A new surface's pixels are garbage until painted.
constexpr std::uint32_t kGarbage = 0xDEADBEEF;

TEST(IncrementalPaint, LeavesThePixelsOfAFullRepaint) {
  testing_support::FakeImageLoader loader;
  testing_support::ReportLog reports;
  PatternSprites sprites;
  ui::Tree tree(MyApp{}.build(), loader, reports);

  struct Step {
    double seconds;
    enum { Frame, Tap, Resize } what;
    ui::Size size;
  };
  std::vector<Step> steps;
  double now = 0;
  for (int round = 0; round < 6; ++round) {
    steps.push_back({now, Step::Tap, {}});
    // Frames at an uneven pace, with a resize or a change of pixel ratio now and then.
    for (int i = 0; i < 90; ++i) {
      now += (i % 7 == 0) ? 0.2 : 1.0 / 60;
      steps.push_back({now, Step::Frame, {}});
      if (i == 40 && round % 2 == 1)
        steps.push_back({now, Step::Resize, {500 + 37.0 * round, 300}});
      if (i == 60 && round % 3 == 2) steps.push_back({now, Step::Resize, {640, 360}});
    }
  }

  ui::Metrics metrics{{640, 360}, 0, 1};
  tree.setMetrics(metrics);
  auto screen = std::make_unique<testing_support::PixelBuffer>(ui::PixelSize{640, 360}, kGarbage);
  // The same frames recorded and played back a band of rows at a time, as the browser shows
  // them: an uneven band height, so bands end mid-picture and mid-area.
  auto banded = std::make_unique<testing_support::PixelBuffer>(ui::PixelSize{640, 360}, kGarbage);
  ui::CanvasRecording recording;
  std::vector<std::uint32_t> band;
  int compared = 0;
  for (const Step& step : steps) {
    if (step.what == Step::Tap) {
      const auto& truck = tree.laidOut().empty() ? ui::Rect{} : tree.laidOut()[1].area;
      scene::tap(tree, scene::centre(truck));
      continue;
    }
    if (step.what == Step::Resize) {
      metrics.size = step.size;
      metrics.pixelRatio = step.size.width == 640 ? 1.0 : 1.25;
      tree.setMetrics(metrics);
      continue;
    }
    const ui::PixelSize pixels{
        static_cast<int>(std::lround(metrics.size.width * metrics.pixelRatio)),
        static_cast<int>(std::lround(metrics.size.height * metrics.pixelRatio))};
    if (pixels != screen->size()) {
      screen = std::make_unique<testing_support::PixelBuffer>(pixels, kGarbage);
      banded = std::make_unique<testing_support::PixelBuffer>(pixels, kGarbage);
    }
    recording.clear();
    const std::vector<ui::PixelRect> painted = tree.frame(ui::Seconds{step.seconds}, recording);
    raster::PixelCanvas canvas(screen->view, raster::ChannelOrder::Argb, sprites);
    recording.playBack(canvas, screen->view.bounds());
    raster::paintInBands(recording, painted, pixels.width, 7, raster::ChannelOrder::Argb, sprites,
                         band, [&](const raster::PixelView& from, ui::PixelRect part) {
                           for (int y = part.top; y < part.bottom(); ++y) {
                             std::copy_n(from.row(y) + part.left, part.width,
                                         banded->view.row(y) + part.left);
                           }
                         });

    testing_support::PixelBuffer whole(pixels, kGarbage);
    raster::PixelCanvas wholeCanvas(whole.view, raster::ChannelOrder::Argb, sprites);
    ui::paintArea(tree.shown(), tree.shown().page, wholeCanvas);
    int wrong = 0;
    int wrongInBands = 0;
    for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
      wrong += screen->pixels[i] != whole.pixels[i];
      wrongInBands += banded->pixels[i] != whole.pixels[i];
    }
    ASSERT_EQ(wrong, 0) << "at " << step.seconds << " s";
    ASSERT_EQ(wrongInBands, 0) << "at " << step.seconds << " s, painted in bands";
    ++compared;
  }
  EXPECT_GT(compared, 500);
}

}  // namespace
