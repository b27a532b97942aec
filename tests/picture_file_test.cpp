#include "pictures/picture_file.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "heap_bytes.h"
#include "picture_fixtures.h"
#include "pictures/png_decoder.h"
#include "raster/bitmap.h"

namespace {

using testing_support::Bytes;
using testing_support::PngImage;
using testing_support::TempFolder;

constexpr raster::ChannelOrder kArgb = raster::ChannelOrder::Argb;

// While it lives, remembers the largest memory request, of SDL's allocator (SDL_image's
// pictures) and of operator new (the pixels the program keeps): a decode that was started
// shows up as a request of about the picture's whole size.
class LargestAllocation {
 public:
  LargestAllocation() {
    Functions& f = functions();
    // The current functions must be saved before the swap, because the recording ones forward to
    // them. Only one object may live at a time: a second would save the recording functions as the
    // originals, and they would then call themselves without end.
    SDL_GetMemoryFunctions(&f.malloc, &f.calloc, &f.realloc, &f.free);
    // The store outlives each object, so the peak of an earlier one has to be cleared.
    f.largest = 0;
    // Free needs no recording and stays the original. Blocks come from the original allocator
    // either way, so memory obtained while recording can still be released after the destructor
    // has put the functions back.
    SDL_SetMemoryFunctions(recordMalloc, recordCalloc, recordRealloc, f.free);
    testing_support::forgetLargestHeapRequest();
  }
  ~LargestAllocation() {
    const Functions& f = functions();
    SDL_SetMemoryFunctions(f.malloc, f.calloc, f.realloc, f.free);
  }
  // A copy's destructor would put the original functions back while the first object is still
  // recording.
  LargestAllocation(const LargestAllocation&) = delete;
  LargestAllocation& operator=(const LargestAllocation&) = delete;

  // The larger of the two peaks, not their sum: each side remembers its biggest single request.
  std::size_t bytes() const {
    return std::max(functions().largest, testing_support::largestHeapRequest());
  }

 private:
  // SDL's hooks take no context, so the originals live in one place for the process.
  struct Functions {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
    std::size_t largest = 0;
  };
  static Functions& functions() {
    static Functions f;
    return f;
  }
  // Keeps the biggest single request, so many small ones never add up to a large figure.
  static void record(std::size_t bytes) {
    functions().largest = std::max(functions().largest, bytes);
  }
  static void* SDLCALL recordMalloc(std::size_t size) {
    record(size);
    return functions().malloc(size);
  }
  static void* SDLCALL recordCalloc(std::size_t count, std::size_t size) {
    record(count * size);
    return functions().calloc(count, size);
  }
  static void* SDLCALL recordRealloc(void* memory, std::size_t size) {
    record(size);
    return functions().realloc(memory, size);
  }
};

TEST(PictureFile, RefusesEachKindOfBadFileWithAOneLineReason) {
  for (const auto& bad : testing_support::badPictures()) {
    // A new folder for each bad picture, so nothing left by the previous one can affect this read.
    TempFolder folder;
    const std::filesystem::path path = folder.path() / "picture.png";
    bad.make(path);
    // Filled only after the file has been made, so making it still happens with the usual rights.
    // It lasts to the end of the iteration, which covers the read below, and is destroyed before
    // the folder because it is declared later.
    std::optional<testing_support::ReadAsOrdinaryUser> reader;
    if (bad.readAsOrdinaryUser && !reader.emplace().ok()) {
      GTEST_SKIP() << bad.name << ": root may not read as an ordinary user here";
    }
    const pictures::DecodedPicture picture = pictures::readPictureFile(path.string(), kArgb);
    EXPECT_TRUE(picture.sprite.empty()) << bad.name;
    EXPECT_NE(picture.error.find(bad.reason), std::string::npos)
        << bad.name << ": \"" << picture.error << "\" should say " << bad.reason;
    EXPECT_EQ(picture.error.find('\n'), std::string::npos) << bad.name << ": one line";
  }
}

TEST(PictureFile, RefusesOverLargePicturesFromTheHeaderBeforeDecoding) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    const char* reason;
  };
  const Case cases[] = {
      {100000, 100000, "over the limit"},
      {pictures::kMaxPictureSide + 1, 1, "a side"},
      {1, pictures::kMaxPictureSide + 1, "a side"},
      {pictures::kMaxPictureSide, pictures::kMaxPictureSide, "MiB decoded"},
      {4096, 4097, "MiB decoded"},
      {0, 10, "impossible size"},
      {10, 0, "impossible size"},
      {0x80000000u, 1, "impossible size"},
  };
  for (const Case& c : cases) {
    const LargestAllocation largest;
    const pictures::DecodedPicture picture =
        pictures::decodePicture(testing_support::declaringPng(c.width, c.height), kArgb);
    const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
    EXPECT_TRUE(picture.sprite.empty()) << size;
    EXPECT_NE(picture.error.find(c.reason), std::string::npos)
        << size << ": \"" << picture.error << "\" should say " << c.reason;
    EXPECT_LT(largest.bytes(), std::size_t{64} << 10) << size << ": nothing large allocated";
  }

  // Exactly at the limit the size passes: this header is refused later, for holding no pixels.
  const pictures::DecodedPicture atTheLimit = pictures::decodePicture(
      testing_support::headerOnlyPng(
          4096, static_cast<std::uint32_t>(pictures::kMaxPictureBytes / 4 / 4096)),
      kArgb);
  EXPECT_NE(atTheLimit.error.find("no image data"), std::string::npos) << atTheLimit.error;

  const LargestAllocation largest;
  EXPECT_FALSE(pictures::decodePicture(testing_support::smallPng(64, 64), kArgb).sprite.empty());
  // The decode's store comes from operator new; under a memory checker that is not counted.
  if (testing_support::heapIsCounted()) {
    EXPECT_GE(largest.bytes(), std::size_t{64} * 64 * 4) << "a real decode is seen";
  }
}

// A picture of the given shape whose samples all differ from their neighbours.
PngImage patterned(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                   testing_support::PngColor color, bool interlaced = false) {
  PngImage image{width, height, depth, color, interlaced, {}, {}, {}};
  const int channels = testing_support::channelsOf(color);
  // The largest sample value: 1 for 1 bit, 15 for 4 bits, 255 for 8. At 16 bits it is 255 as well,
  // because the value made below is only the high byte.
  const unsigned top = depth == 16 ? 255 : (1u << depth) - 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        // The factors are odd and the divisor is a power of two, so one step in x, y or channel
        // always changes the value, even at 1 bit. At x = 1, y = 0, c = 0 the sum is 48: that
        // gives 48 at 8 bits, 0 at 1 bit, and 48 << 8 | 7 = 12295 at 16 bits.
        const unsigned value = (x * 37 + y * 91 + static_cast<unsigned>(c) * 53 + 11) % (top + 1);
        // 16-bit samples get a low byte that the decode drops, keeping the high one.
        image.samples.push_back(
            static_cast<std::uint16_t>(depth == 16 ? value << 8 | ((x * 7 + y) & 0xFF) : value));
      }
    }
  }
  return image;
}

// Gives the image a palette of distinct colours; entry 5 is (205, 100, 185). The formulas stay
// within a byte for the 4 and 6 entries used here, but the red would wrap from entry 7 on. The
// transparency list may be shorter than the palette.
PngImage withPalette(PngImage image, std::size_t entries, Bytes transparency) {
  for (std::size_t i = 0; i < entries; ++i) {
    image.palette.insert(image.palette.end(), {static_cast<unsigned char>(i * 40 + 5),
                                               static_cast<unsigned char>(250 - i * 30),
                                               static_cast<unsigned char>(i * 17 + 100)});
  }
  // Folds the samples into the palette, since an index past its end would make the file invalid:
  // with 6 entries, 11 becomes 5. This needs at least one entry.
  for (std::uint16_t& index : image.samples) index = static_cast<std::uint16_t>(index % entries);
  image.transparency = std::move(transparency);
  return image;
}

// What a pixel of `image` should decode to, as 0xAARRGGBB.
std::uint32_t expectedArgb(const PngImage& image, std::uint32_t x, std::uint32_t y) {
  const int channels = testing_support::channelsOf(image.color);
  const auto sample = [&](int c) -> std::uint32_t {
    // Samples are stored row by row with a pixel's channels side by side, the order in which
    // patterned adds them.
    const std::uint16_t raw = image.samples[(std::size_t{y} * image.width + x) * channels + c];
    if (image.bitDepth == 16) return raw >> 8;
    // At 2 bits, 2 becomes 2 * 255 / 3 = 170; at 1 bit, 1 becomes 255; at 8 bits the value is
    // unchanged.
    return raw * 255u / ((1u << image.bitDepth) - 1);  // low depths are stretched to 8 bits
  };
  const auto argb = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  };
  switch (image.color) {
    case testing_support::kGrey:
      return argb(255, sample(0), sample(0), sample(0));
    case testing_support::kGreyAlpha:
      return argb(sample(1), sample(0), sample(0), sample(0));
    case testing_support::kRgb:
      return argb(255, sample(0), sample(1), sample(2));
    case testing_support::kRgba:
      return argb(sample(3), sample(0), sample(1), sample(2));
    case testing_support::kPalette: {
      // Read directly rather than through sample, which would stretch the index as if it were a
      // brightness: 2 in a 2-bit palette would become 170.
      const std::size_t index = image.samples[std::size_t{y} * image.width + x];
      // Entries past the end of the transparency list are opaque. With {255, 0} and four entries,
      // only entry 1 is transparent.
      const std::uint32_t alpha =
          index < image.transparency.size() ? image.transparency[index] : 255;
      return argb(alpha, image.palette[index * 3], image.palette[index * 3 + 1],
                  image.palette[index * 3 + 2]);
    }
  }
  return 0;
}

TEST(PictureFile, DecodesUnusualButValidPictures) {
  using testing_support::kGrey;
  using testing_support::kGreyAlpha;
  using testing_support::kPalette;
  using testing_support::kRgb;
  using testing_support::kRgba;
  struct Case {
    const char* name;
    PngImage image;
  };
  const Case cases[] = {
      {"palette, partly transparent",
       withPalette(patterned(5, 4, 8, kPalette), 6, {0, 128, 255, 64})},
      {"2-bit palette, one entry transparent",
       withPalette(patterned(6, 3, 2, kPalette), 4, {255, 0})},
      {"1-bit grey", patterned(9, 2, 1, kGrey)},
      {"8-bit grey", patterned(5, 5, 8, kGrey)},
      {"grey and alpha", patterned(4, 3, 8, kGreyAlpha)},
      {"16-bit grey and alpha", patterned(3, 4, 16, kGreyAlpha)},
      {"16-bit RGB", patterned(5, 2, 16, kRgb)},
      {"16-bit RGBA", patterned(4, 4, 16, kRgba)},
      {"interlaced RGBA, smaller than one block", patterned(7, 5, 8, kRgba, true)},
      {"interlaced 16-bit grey", patterned(11, 9, 16, kGrey, true)},
      {"interlaced 4-bit palette", withPalette(patterned(10, 10, 4, kPalette, true), 6, {})},
      {"1 x 1", patterned(1, 1, 8, kRgba)},
  };
  // Both decoders, in both orders of the colour bytes the painter takes (a desktop window's,
  // a browser canvas's), premultiplied.
  struct Decoder {
    const char* name;
    // Both decoders have this signature, so one loop can hold them to the same expected pixels.
    raster::Sprite (*decode)(std::span<const unsigned char>, raster::ChannelOrder, std::string&);
  };
  const Decoder decoders[] = {{"libpng", pictures::decodePngWithLibpng},
                              {"SDL_image", pictures::decodePngWithSdlImage}};
  for (const Case& c : cases) {
    const testing_support::Bytes png = testing_support::writePng(c.image);
    for (const Decoder& decoder : decoders) {
      for (const auto order : {raster::ChannelOrder::Argb, raster::ChannelOrder::Abgr}) {
        const std::string what =
            std::string(c.name) + ", " + decoder.name + (order == kArgb ? ", ARGB" : ", ABGR");
        // The capture ends at GetCapturedStderr, before the first ASSERT, so a failed decode
        // cannot leave the test with stderr still redirected.
        testing::internal::CaptureStderr();
        std::string error;
        const raster::Sprite sprite = decoder.decode(png, order, error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what << ": a quiet decode";
        // This and the size check must stop the test, because the loops below read pixels by the
        // expected width and height.
        ASSERT_FALSE(sprite.empty()) << what << ": " << error;
        ASSERT_EQ(sprite.size(), (ui::PixelSize{static_cast<int>(c.image.width),
                                                static_cast<int>(c.image.height)}))
            << what;
        int wrong = 0;
        for (std::uint32_t y = 0; y < c.image.height; ++y) {
          for (std::uint32_t x = 0; x < c.image.width; ++x) {
            // The expected colour is converted to the byte order the decoder was asked for, and
            // the comparison is exact, so a rounding difference of one counts as wrong.
            const std::uint32_t expected = raster::toPixel(expectedArgb(c.image, x, y), order);
            const std::uint32_t pixel = sprite.pixelAt(static_cast<int>(x), static_cast<int>(y));
            // Reports the first three differing pixels and stays silent on the rest, so a wholly
            // wrong picture does not flood the output.
            if (pixel != expected && ++wrong <= 3) {
              ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << pixel
                            << " instead of " << expected;
            }
          }
        }
      }
    }
  }
}

TEST(PictureFile, DecodesTheShippedPicturesWithinTheLimits) {
  // Each variant at the size its box has in a 1280 x 720 window at pixel ratio 1, 2 and 3.
  struct Case {
    std::string file;
    int width;
    int height;
  };
  const Case cases[] = {
      {"desk.png", 896, 504},  {"desk@2x.png", 1792, 1008}, {"desk@3x.png", 2688, 1512},
      {"truckL.png", 320, 79}, {"truckL@2x.png", 640, 158}, {"truckL@3x.png", 960, 238},
      {"massa.png", 128, 58},  {"massa@2x.png", 256, 115},  {"massa@3x.png", 384, 173},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    const pictures::DecodedPicture picture =
        pictures::readPictureFile(std::string(PULLEY_SOURCE_ASSETS) + "/" + c.file, kArgb);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.file << ": a quiet decode";
    ASSERT_FALSE(picture.sprite.empty()) << c.file << ": " << picture.error;
    EXPECT_EQ(picture.sprite.size(), (ui::PixelSize{c.width, c.height})) << c.file;
  }
}

// Windows users' folders are often named in their own script; the pictures must load from
// there, and a picture that is not there is reported with the whole folder it was looked for
// in, as the user would find it.
TEST(PictureFile, ReadsAnyFolderNameAndNamesTheWholeFolderItLookedIn) {
  struct Case {
    const char* name;
    std::u8string folder;  // under a fresh temporary folder
  };
  // The long row comes to 216 characters even before the temporary folder's own path is added, and
  // it is split into three parts because file systems commonly limit a single name to 255 bytes.
  const Case cases[] = {
      {"plain ASCII", u8"assets"},
      {"Latin-1, Cyrillic and CJK with spaces", u8"Zoë Ünïcode/Пример/数据 文件夹"},
      {"a path over 200 characters", std::u8string(70, u8'a') + u8"/" + std::u8string(70, u8'b') +
                                         u8"/ééé " + std::u8string(70, u8'c')},
  };
  for (const Case& c : cases) {
    TempFolder temp;
    const std::filesystem::path folder = temp.path() / c.folder;
    std::filesystem::create_directories(folder);
    // Only this picture is copied, so the folder exists but desk.png is missing from it, as the
    // second read below needs.
    std::filesystem::copy_file(std::filesystem::path(PULLEY_SOURCE_ASSETS) / "massa.png",
                               folder / "massa.png");
    // The reader is given the path as UTF-8 bytes in a plain string. On Windows, path::string()
    // would convert to the system's code page instead and could not hold all of these letters.
    const std::u8string utf8 = folder.u8string();
    const std::string base(utf8.begin(), utf8.end());

    const pictures::DecodedPicture found = pictures::readPictureFile(base + "/massa.png", kArgb);
    EXPECT_FALSE(found.sprite.empty()) << c.name << ": " << found.error;

    const pictures::DecodedPicture missing = pictures::readPictureFile(base + "/desk.png", kArgb);
    EXPECT_TRUE(missing.sprite.empty()) << c.name;
    // Compares the whole message, so the folder must come back exactly as it was passed in.
    EXPECT_EQ(missing.error, "no such file (looked in " + base + ")") << c.name;
  }
}

// A path relative to the working folder is reported from the root down.
TEST(PictureFile, NamesTheWholeFolderOfARelativePath) {
  TempFolder temp;
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is put back before the check and before
  // the temporary folder is removed; some systems refuse to delete a folder that is in use.
  std::filesystem::current_path(temp.path());
  const pictures::DecodedPicture missing = pictures::readPictureFile("assets/desk.png", kArgb);
  std::filesystem::current_path(before);
  // The assets folder was never created either, yet the message must still name it in full.
  EXPECT_EQ(missing.error, "no such file (looked in " + (temp.path() / "assets").string() + ")");
}

}  // namespace
