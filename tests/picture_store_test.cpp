/*
 * Drives the picture store from loading a name to drawing a sprite, over real PNG files in
 * temporary folders and over a fake source whose pictures arrive when the test says so. A picture
 * is loaded once by its plain name, which gives an id, and the id is then asked for a sprite at a
 * given size. The variants are flat colours, so a single pixel of the sprite tells which one was
 * used. The last test puts the store under the whole application's tree, with one picture bad at a
 * time, and follows frames, reports and taps through it.
 */
#include "pictures/picture_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes.h"
#include "my_app.h"
#include "picture_fixtures.h"
#include "pictures/picture_file.h"
#include "pixel_buffer.h"
#include "raster/pixel_canvas.h"
#include "scene_fixture.h"
#include "ui/tree.h"

namespace {

using testing_support::PngImage;
using testing_support::TempFolder;
using ui::Seconds;

// The background, unlike the colour of the picture painted over it, so an untouched pixel can be
// told from a painted one.
constexpr std::uint32_t kPage = 0xFFFFFBFF;

// A one-colour opaque picture.
testing_support::Bytes flatPng(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
  PngImage image{width, height, 8, testing_support::kRgba, false, {}, {}, {}};
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // The samples go in as red, green, blue, alpha while the colour is packed with alpha on top,
    // hence the order of the shifts: 0xFF2080C0 becomes 0x20, 0x80, 0xC0, 0xFF.
    for (int shift : {16, 8, 0, 24})
      image.samples.push_back(static_cast<std::uint16_t>(argb >> shift & 0xFF));
  }
  return testing_support::writePng(image);
}

// The store painting into pixels in memory, as into a window's surface.
struct Offscreen {
  // Picture names are given relative to assetRoot; the slash is added here, so callers pass the
  // folder without one.
  Offscreen(int width, int height, const std::filesystem::path& assetRoot)
      : screen({width, height}, kPage),
        files(assetRoot.string() + "/"),
        store(files, raster::ChannelOrder::Argb, reports),
        canvas(screen.view, raster::ChannelOrder::Argb, store) {}

  // Members are built in this order, so the log and the files exist before the store that is given
  // them, and the store before the canvas. Reordering them would hand out objects that are not
  // built yet.
  testing_support::PixelBuffer screen;
  testing_support::ReportLog reports;
  pictures::PictureFiles files;
  pictures::PictureStore store;
  raster::PixelCanvas canvas;
};

// A one-pixel source has no neighbours to blend with, so each pixel checked inside the box must
// have exactly the source colour, and each one just outside it must still have the page colour.
TEST(PictureStore, StretchesAOnePixelPictureOverAnyBox) {
  TempFolder folder;
  testing_support::writeFile(folder.path() / "one.png", flatPng(1, 1, 0xFF2080C0));
  Offscreen offscreen(320, 200, folder.path());
  const ui::ImageLoad load = offscreen.store.load("one.png");
  ASSERT_TRUE(load.image) << load.error;

  struct Case {
    const char* name;
    // Left, top, width, height: {10, 20, 200, 150} covers columns 10 to 209 and rows 20 to 169, so
    // (209, 169) is painted and (210, 170) is not.
    ui::PixelRect box;
    std::vector<ui::PixelRect> painted;  // corners inside, as one-pixel boxes
    std::vector<ui::PixelRect> bare;
  };
  // The second box spans columns -50 to 369 and rows -40 to 249, past all four edges of the 320 x
  // 200 target, so it has no bare pixels to check.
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
    // Wipes the previous case's paint, which could otherwise pass for this one's.
    offscreen.screen.fill(kPage);
    offscreen.canvas.drawImage(*load.image, c.box, offscreen.screen.view.bounds());
    for (const auto& p : c.painted) {
      EXPECT_EQ(offscreen.screen.at(p.left, p.top), 0xFF2080C0u)
          << c.name << " at " << p.left << "," << p.top;
    }
    for (const auto& p : c.bare) {
      EXPECT_EQ(offscreen.screen.at(p.left, p.top), kPage)
          << c.name << " at " << p.left << "," << p.top;
    }
  }
}

// desk.png 8 x 4 red, desk@2x.png 16 x 8 green, desk@3x.png 24 x 12 blue: the colour drawn
// tells which variant was decoded.
constexpr std::uint32_t kOneX = 0xFFFF0000;
constexpr std::uint32_t kTwoX = 0xFF00FF00;
constexpr std::uint32_t kThreeX = 0xFF0000FF;

// Keeps the id of the picture loaded from its folder. An id means something only to the store that
// gave it, so use one VariantFolder with one Offscreen.
struct VariantFolder {
  VariantFolder() {
    std::filesystem::create_directory(folder_.path() / "assets");
    write("desk.png", flatPng(8, 4, kOneX));
    write("desk@2x.png", flatPng(16, 8, kTwoX));
    write("desk@3x.png", flatPng(24, 12, kThreeX));
  }
  void write(const char* name, const testing_support::Bytes& bytes) {
    testing_support::writeFile(folder_.path() / "assets" / name, bytes);
  }

  // The colour of a picture loaded at `ratio` and drawn at `size`; nothing when none loads.
  std::optional<std::uint32_t> drawn(Offscreen& offscreen, double ratio, ui::PixelSize size) {
    // Set before the load below, so that the first load already happens at this ratio.
    offscreen.store.setPixelRatio(ratio);
    // A later call reuses the id and only asks for another sprite. After a failed load there is no
    // id, so the next call loads again.
    if (!image_) {
      const ui::ImageLoad load = offscreen.store.load("assets/desk.png");
      if (!load.image) {
        error_ = load.error;
        return std::nullopt;
      }
      image_ = *load.image;
    }
    // A sprite of another size than asked counts as nothing drawn, so a wrong scale fails the test
    // as a wrong colour does. The middle pixel is read, away from the edges where scaling might
    // blend.
    const raster::Sprite* sprite = offscreen.store.spriteFor(*image_, size);
    if (!sprite || sprite->size() != size) return std::nullopt;
    return sprite->pixelAt(size.width / 2, size.height / 2);
  }

  TempFolder folder_;
  std::optional<ui::ImageId> image_;
  // Set only when a load fails; holds the store's own words for it.
  std::string error_;
};

TEST(Variants, DecodesTheSmallestVariantAtLeastAsLargeAsDrawn) {
  struct Case {
    const char* name;
    double ratio;
    ui::PixelSize size;
    std::uint32_t colour;
  };
  // The 1x picture is 8 x 4. Drawn at 12 x 6 it is too small, and the 16 x 8 variant is the
  // smallest that covers the box; 20 x 10 needs the 24 x 12 one, and 40 x 20 exceeds all three, so
  // the largest is stretched.
  const Case cases[] = {
      {"1x window", 1, {8, 4}, kOneX},
      {"smaller than 1x", 1, {3, 2}, kOneX},
      {"a larger window at 1x", 1, {12, 6}, kTwoX},
      {"2x", 1, {16, 8}, kTwoX},
      {"2.5x", 1, {20, 10}, kThreeX},
      {"beyond 3x: the largest, enlarged", 1, {40, 20}, kThreeX},
      {"first load on a 2x display", 2, {16, 8}, kTwoX},
      {"first load on a 1.5x display", 1.5, {12, 6}, kTwoX},
  };
  for (const Case& c : cases) {
    // A new folder and store for each case, so that no variant decoded for an earlier size or
    // ratio is at hand.
    VariantFolder folder;
    // The screen is a token 1 x 1, since sprites are taken straight from the store and nothing is
    // painted.
    Offscreen offscreen(1, 1, folder.folder_.path());
    EXPECT_EQ(folder.drawn(offscreen, c.ratio, c.size), c.colour) << c.name;
    EXPECT_EQ(offscreen.reports.str(), "") << c.name;
  }
}

TEST(Variants, AMissingOrBrokenVariantFallsBackToAnotherReportedOnce) {
  struct Case {
    const char* name;
    std::vector<const char*> broken;
    double ratio;
    ui::PixelSize size;
    std::optional<std::uint32_t> colour;
    std::string report;  // the one line reported, or "" for none; FOLDER: where it looked
  };
  // The order of fallback shows here: with 2x gone the larger 3x is preferred to the 1x, and the
  // 1x is enlarged only when nothing larger is left. The report names the variant that was wanted
  // first, even when 3x is missing too.
  const Case cases[] = {
      {"no 2x: the larger 3x",
       {"desk@2x.png"},
       1,
       {16, 8},
       kThreeX,
       "picture assets/desk@2x.png: no such file FOLDER; drawn from assets/desk@3x.png instead\n"},
      {"no 2x nor 3x: 1x enlarged",
       {"desk@2x.png", "desk@3x.png"},
       1,
       {16, 8},
       kOneX,
       "picture assets/desk@2x.png: no such file FOLDER; drawn from assets/desk.png instead\n"},
      {"no 1x at first load: 2x",
       {"desk.png"},
       1,
       {8, 4},
       kTwoX,
       "picture assets/desk.png: no such file FOLDER; drawn from assets/desk@2x.png instead\n"},
      {"none at all", {"desk.png", "desk@2x.png", "desk@3x.png"}, 1, {8, 4}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    VariantFolder fresh;
    for (const char* name : c.broken)
      std::filesystem::remove(fresh.folder_.path() / "assets" / name);
    Offscreen offscreen(1, 1, fresh.folder_.path());
    EXPECT_EQ(fresh.drawn(offscreen, c.ratio, c.size), c.colour) << c.name;
    // One pixel wider than before, so the sprite already made does not fit and the store has to
    // work again. Only the presence of a picture is compared; the report check below then shows
    // that this second drawing added no line.
    EXPECT_EQ(fresh.drawn(offscreen, c.ratio, {c.size.width + 1, c.size.height}).has_value(),
              c.colour.has_value())
        << c.name << ": drawn again at another size";
    std::string report = c.report;
    // The folder's name is random, so the expected text can be completed only now; 6 is the length
    // of "FOLDER".
    if (const auto at = report.find("FOLDER"); at != std::string::npos) {
      report.replace(at, 6, "(looked in " + (fresh.folder_.path() / "assets").string() + ")");
    }
    EXPECT_EQ(offscreen.reports.str(), report) << c.name;
    // When no variant loads, the log stays empty and the reason comes back in the load's error
    // instead, leaving it to the caller to report.
    if (!c.colour) {
      EXPECT_NE(fresh.error_.find("no such file"), std::string::npos) << fresh.error_;
    }
  }
}

// The whole application on the real picture loader, with one of its pictures replaced by a bad
// file: that picture's box stays empty, the rest draws and moves, and one line tells why.
// A source that fetches, as the browser's does: each variant is pending until the test lets it
// arrive (decoded, or failed); what was asked for is counted.
class FetchingSource final : public pictures::PictureSource {
 public:
  struct Variant {
    std::uint32_t colour = 0;  // 0: fails when it arrives
    ui::PixelSize size;
    bool arrived = false;
  };
  pictures::DecodedPicture decode(const std::string& path, raster::ChannelOrder) override {
    // Counted before the lookup, so a request for a picture still pending counts as well. A path
    // outside the three variants makes at() throw.
    ++asked[path];
    const Variant& variant = variants.at(path);
    // The last field marks the picture as pending, with neither sprite nor error. Nothing here
    // calls the store back on arrival, so it learns of one only by asking decode again.
    if (!variant.arrived) return {{}, {}, true};
    if (!variant.colour) return {{}, "cannot fetch it: 404 Not Found", false};
    raster::Bitmap bitmap(variant.size);
    for (int y = 0; y < variant.size.height; ++y) {
      std::fill_n(bitmap.row(y), variant.size.width, variant.colour);
    }
    return {raster::Sprite(bitmap), {}, false};
  }
  std::map<std::string, Variant> variants{{"desk.png", {kOneX, {8, 4}}},
                                          {"desk@2x.png", {kTwoX, {16, 8}}},
                                          {"desk@3x.png", {kThreeX, {24, 12}}}};
  std::map<std::string, int> asked;
};

// What a picture looks like at each step while its variants arrive one by one: drawn from the
// variant in hand (or not at all) until the one it wants has come, never fetching ahead, and
// told once when it turns out to be missing.
TEST(PictureStore, DrawsWhatHasArrivedWhileTheSourceIsStillFetching) {
  struct Step {
    const char* arrives;  // nullptr: nothing new
    bool fails;
    ui::PixelSize size;
    std::optional<std::uint32_t> colour;
  };
  // Steps run in order against one store, and each builds on what arrived before. The report is
  // compared once, after the last step, so a repeated line would show.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string report;
    std::vector<std::string> neverAsked;
  };
  const Case cases[] = {
      {"nothing yet, then its variant",
       {{nullptr, false, {8, 4}, std::nullopt}, {"desk.png", false, {8, 4}, kOneX}},
       "",
       {"desk@2x.png", "desk@3x.png"}},
      {"drawn larger: the 1x in hand until the 2x comes",
       {{"desk.png", false, {8, 4}, kOneX},
        {nullptr, false, {16, 8}, kOneX},
        {"desk@2x.png", false, {16, 8}, kTwoX}},
       "",
       {"desk@3x.png"}},
      {"its variant missing: the next one is fetched, and told",
       {{"desk.png", true, {8, 4}, std::nullopt}, {"desk@2x.png", false, {8, 4}, kTwoX}},
       "picture desk.png: cannot fetch it: 404 Not Found; drawn from desk@2x.png instead\n",
       {}},
      {"every variant missing: told once, then left out",
       {{"desk.png", true, {8, 4}, std::nullopt},
        {"desk@2x.png", true, {8, 4}, std::nullopt},
        {"desk@3x.png", true, {8, 4}, std::nullopt},
        {nullptr, false, {8, 4}, std::nullopt}},
       "cannot load picture desk.png: cannot fetch it: 404 Not Found\n",
       {}},
  };
  for (const Case& c : cases) {
    FetchingSource source;
    testing_support::ReportLog reports;
    pictures::PictureStore store(source, raster::ChannelOrder::Argb, reports);
    const ui::ImageLoad load = store.load("desk.png");
    // Nothing has arrived yet, but the load must still give an id; failure shows only later,
    // through the sprites and the report.
    ASSERT_TRUE(load.image) << c.name << ": a picture under way is not a failure";
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      if (step.arrives) {
        // Changes only what the next decode answers; spriteFor below is what makes the store
        // notice.
        source.variants.at(step.arrives).arrived = true;
        if (step.fails) source.variants.at(step.arrives).colour = 0;
      }
      const raster::Sprite* sprite = store.spriteFor(*load.image, step.size);
      // A null sprite and an empty one both count as nothing drawn.
      const std::optional<std::uint32_t> drawn =
          sprite && !sprite->empty() ? std::optional(sprite->pixelAt(0, 0)) : std::nullopt;
      EXPECT_EQ(drawn, step.colour) << c.name << ", step " << i;
    }
    EXPECT_EQ(reports.str(), c.report) << c.name;
    for (const std::string& path : c.neverAsked)
      EXPECT_EQ(source.asked[path], 0) << c.name << ": " << path;
  }
}

TEST(PictureStore, ABadPictureLeavesOnlyItsOwnBoxEmpty) {
  const char* const pictures[] = {"desk.png", "truckL.png", "massa.png"};
  for (const auto& bad : testing_support::badPictures()) {
    for (int broken = 0; broken < 3; ++broken) {
      const std::string name = std::string(bad.name) + " as " + pictures[broken];
      TempFolder folder;
      const std::filesystem::path assets = folder.path() / "assets";
      std::filesystem::create_directory(assets);
      for (const char* picture : pictures) {
        // Comparing pointers is enough, as both come from the same array.
        if (picture == pictures[broken]) continue;
        std::filesystem::copy_file(std::filesystem::path(PULLEY_SOURCE_ASSETS) / picture,
                                   assets / picture);
      }
      // Runs after the copying, on a path where nothing exists yet: one of the bad pictures is a
      // directory created there, and the missing file is simply left out.
      bad.make(assets / pictures[broken]);

      Offscreen offscreen(1280, 720, folder.path());
      // The tree and the store write to separate logs. They are joined below, so that the one line
      // may come from either but not from both.
      testing_support::ReportLog reports;
      testing_support::RecordingCanvas recording;
      ui::Tree tree(MyApp{}.build(), offscreen.store, reports);
      tree.setMetrics({{1280, 720}, 0, 1});
      // Catches anything printed past the report. Each capture must be ended before the next
      // begins, which is why the skip below also ends it before continuing.
      testing::internal::CaptureStderr();
      // Engaged only for the unreadable file, and held through the first frame so that the picture
      // is read without root's rights.
      std::optional<testing_support::ReadAsOrdinaryUser> reader;
      if (bad.readAsOrdinaryUser && !reader.emplace().ok()) {
        testing::internal::GetCapturedStderr();
        std::cout << "skipped: " << name << ": root may not read as an ordinary user here\n";
        continue;
      }
      tree.frame(Seconds{0}, recording);
      // Back to root before anything else touches the folder, which belongs to root and must be
      // removable at the end.
      reader.reset();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << name << ": only the report";

      ASSERT_EQ(tree.laidOut().size(), 3u) << name << ": every box is laid out";
      ASSERT_EQ(recording.images.size(), 2u) << name << ": the other two draw";
      // `i` walks the boxes and `drawn` the recorded images, which skip the broken one: with the
      // truck broken, images 0 and 1 belong to boxes 0 and 2.
      for (int i = 0, drawn = 0; i < 3; ++i) {
        if (i == broken) continue;
        EXPECT_EQ(recording.images[drawn++].box, ui::toPixels(tree.laidOut()[i].area, 1))
            << name << ": " << pictures[i] << " in its own box";
      }
      const std::string report = reports.str() + offscreen.reports.str();
      EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << name << ": " << report;
      EXPECT_NE(report.find(std::string("assets/") + pictures[broken]), std::string::npos)
          << name << ": " << report;
      EXPECT_NE(report.find(bad.reason), std::string::npos) << name << ": " << report;
      EXPECT_NE(report.find("(looked in " + assets.string() + ")"), std::string::npos)
          << name << ": the whole folder: " << report;

      // Paint for real once; then both motions, out at a tap on the truck and back at a tap on
      // the mass.
      tree.repaintAll();
      tree.frame(Seconds{0}, offscreen.canvas);
      // The tap must work even in the rounds where the truck itself has no picture, since its box
      // is still laid out. Frame times only rise, and positions are read 19 seconds after the
      // first frame that follows each tap, when the motion has ended.
      scene::tap(tree, scene::kTruckAtRest);
      tree.frame(Seconds{1}, recording);
      tree.frame(Seconds{20}, recording);
      EXPECT_DOUBLE_EQ(tree.laidOut()[1].area.left, 640) << name << ": the truck went";
      EXPECT_DOUBLE_EQ(tree.laidOut()[2].area.top, 230.4) << name << ": so did the mass";
      // The mass has moved by now, so the tap goes to its new place rather than where it started.
      scene::tap(tree, scene::kMassMoved);
      tree.frame(Seconds{21}, recording);
      tree.frame(Seconds{40}, recording);
      EXPECT_DOUBLE_EQ(tree.laidOut()[1].area.left, 384) << name << ": and both came back";
      EXPECT_DOUBLE_EQ(tree.laidOut()[2].area.top, 396) << name;
    }
  }
}

}  // namespace
