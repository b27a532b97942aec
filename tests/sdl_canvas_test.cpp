/*
 * Tests the SDL canvas with real picture files in a temporary folder and no display. The first
 * test paints into memory and reads single pixels back. The second runs the whole application with
 * the SDL canvas as its picture loader, while a recording canvas takes most of the frames, so that
 * boxes can be compared as numbers.
 */
#include "host/sdl_canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes.h"
#include "my_app.h"
#include "picture_fixtures.h"
#include "ui/tree.h"

namespace {

using testing_support::TempFolder;
using ui::Seconds;

// Opaque and unlike the test picture's colour, so a bare pixel cannot pass for a painted one.
constexpr std::uint32_t kPage = 0xFFFFFBFF;

// An SDL canvas that paints into a picture in memory with SDL's software renderer: no display,
// no window.
class OffscreenCanvas {
 public:
  OffscreenCanvas(int width, int height, const std::filesystem::path& assetRoot)
      : target_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(target_.get())),
        canvas_(*renderer_, assetRoot.string() + "/") {}

  host::SdlCanvas& canvas() { return canvas_; }

  // Returns the pixel as 0xAARRGGBB. If the read writes nothing, the result stays 0, which is
  // neither of the colours the test expects, so the comparison fails.
  std::uint32_t pixel(int x, int y) {
    SDL_RenderFlush(renderer_.get());
    std::uint32_t value = 0;
    const SDL_Rect one{x, y, 1, 1};
    SDL_RenderReadPixels(renderer_.get(), &one, SDL_PIXELFORMAT_ARGB8888, &value, 4);
    return value;
  }

 private:
  // The order matters: each member is built from the one before it, and destruction runs
  // backwards, so the canvas goes before its renderer and the renderer before the surface it
  // paints into.
  host::SurfacePtr target_;
  host::RendererPtr renderer_;
  host::SdlCanvas canvas_;
};

TEST(SdlCanvas, StretchesAOnePixelPictureOverAnyBox) {
  TempFolder folder;
  // The samples are in RGBA order, so this pixel reads back as 0xFF2080C0.
  testing_support::PngImage one{1,  1, 8, testing_support::kRgba, false, {0x20, 0x80, 0xC0, 0xFF},
                                {}, {}};
  testing_support::writeFile(folder.path() / "one.png", testing_support::writePng(one));
  OffscreenCanvas offscreen(320, 200, folder.path());
  host::SdlCanvas& canvas = offscreen.canvas();
  const ui::ImageLoad load = canvas.load("one.png");
  ASSERT_TRUE(load.image) << load.error;

  struct Case {
    const char* name;
    ui::Rect box;
    std::vector<SDL_Point> painted;
    std::vector<SDL_Point> bare;
  };
  // The first box covers columns 10 to 209 and rows 20 to 169: its corner pixels must be painted
  // and their diagonal neighbours outside left bare. The second reaches 370 x 250 on a target of
  // 320 x 200, so no pixel may stay bare.
  const Case cases[] = {
      {"a box inside the target",
       {10, 20, 200, 150},
       {{10, 20}, {209, 169}},
       {{9, 19}, {210, 170}}},
      {"a box over the whole target and past its edges",
       {-50, -40, 420, 290},
       {{0, 0}, {160, 100}, {319, 199}},
       {}},
  };
  for (const Case& c : cases) {
    canvas.clear(kPage);
    canvas.drawImage(*load.image, c.box);
    for (const SDL_Point& p : c.painted) {
      EXPECT_EQ(offscreen.pixel(p.x, p.y), 0xFF2080C0u) << c.name << " at " << p.x << "," << p.y;
    }
    for (const SDL_Point& p : c.bare) {
      EXPECT_EQ(offscreen.pixel(p.x, p.y), kPage) << c.name << " at " << p.x << "," << p.y;
    }
  }
}

// The whole application on the real picture loader, with one of its pictures replaced by a bad
// file: that picture's box stays empty, the rest draws and moves, and one line tells why.
TEST(SdlCanvas, ABadPictureLeavesOnlyItsOwnBoxEmpty) {
  // In the order the tree lays the pictures out, since the index is also used for the tree's boxes
  // below.
  const char* const pictures[] = {"desk.png", "truckL.png", "massa.png"};
  for (const auto& bad : testing_support::badPictures()) {
    for (int broken = 0; broken < 3; ++broken) {
      const std::string name = std::string(bad.name) + " as " + pictures[broken];
      TempFolder folder;
      const std::filesystem::path assets = folder.path() / "assets";
      std::filesystem::create_directory(assets);
      for (const char* picture : pictures) {
        if (picture == pictures[broken]) continue;
        std::filesystem::copy_file(std::filesystem::path(PULLEY_SOURCE_ASSETS) / picture,
                                   assets / picture);
      }
      bad.make(assets / pictures[broken]);

      OffscreenCanvas offscreen(1280, 720, folder.path());
      std::ostringstream reports;
      testing_support::RecordingCanvas recording;
      ui::Tree tree(MyApp{}.build(), offscreen.canvas(), reports);
      tree.setMetrics({{1280, 720}, 0, 1});
      testing::internal::CaptureStderr();
      {
        // The guard lasts to the end of this block, so it covers the first frame and is gone
        // before the checks and before the next round copies its files.
        std::optional<testing_support::ReadAsOrdinaryUser> reader;
        if (bad.readAsOrdinaryUser && !reader.emplace().ok()) {
          // The capture has to be ended before leaving, as GoogleTest allows one at a time and
          // GTEST_SKIP returns from the whole test.
          testing::internal::GetCapturedStderr();
          GTEST_SKIP() << name << ": root may not read as an ordinary user here";
        }
        tree.frame(Seconds{0}, recording);
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name << ": only the report";

      ASSERT_EQ(tree.drawn().size(), 3u) << name << ": every box is laid out";
      ASSERT_EQ(recording.images.size(), 2u) << name << ": the other two draw";
      // The recording has no entry for the broken picture, so the two lists need separate
      // counters: with the truck broken, image 1 is compared with box 2.
      for (int i = 0, drawn = 0; i < 3; ++i) {
        if (i == broken) continue;
        EXPECT_EQ(recording.images[drawn++].area, tree.drawn()[i].area)
            << name << ": " << pictures[i] << " in its own box";
      }
      const std::string report = reports.str();
      // One newline means one line of report, however many things went wrong with the file.
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << name << ": " << report;
      EXPECT_NE(report.find(std::string("assets/") + pictures[broken]), std::string::npos)
          << name << ": " << report;
      EXPECT_NE(report.find(bad.reason), std::string::npos) << name << ": " << report;
      EXPECT_NE(report.find("(looked in " + assets.string() + ")"), std::string::npos)
          << name << ": the whole folder: " << report;

      // Paint for real once; then both motions, out at a tap on the truck and back at a tap on
      // the mass.
      tree.frame(Seconds{0}, offscreen.canvas());
      // This is the middle of the truck at rest. The tap must work even when the truck is the
      // broken picture, so an empty box still takes input.
      tree.pointerDown({}, {544, 158});
      tree.pointerUp({}, {544, 158});
      tree.frame(Seconds{1}, recording);
      tree.frame(Seconds{20}, recording);
      EXPECT_DOUBLE_EQ(tree.drawn()[1].area.left, 640) << name << ": the truck went";
      EXPECT_DOUBLE_EQ(tree.drawn()[2].area.top, 230.4) << name << ": so did the mass";
      // A point inside the mass's box at its moved place, 92.16 to 220.16 across and 230.4 to 288
      // down; at rest the box starts at 396, so this tap also needs the first motion to have
      // arrived.
      tree.pointerDown({}, {156, 260});
      tree.pointerUp({}, {156, 260});
      tree.frame(Seconds{21}, recording);
      tree.frame(Seconds{40}, recording);
      EXPECT_DOUBLE_EQ(tree.drawn()[1].area.left, 384) << name << ": and both came back";
      EXPECT_DOUBLE_EQ(tree.drawn()[2].area.top, 396) << name;
    }
  }
}

}  // namespace
