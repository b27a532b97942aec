#pragma once

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "png_writer.h"

// Picture files made by the tests themselves, good and bad, in a folder of their own.

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("pulley-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    // Readable by everyone, so a test may read it as an ordinary user (ReadAsOrdinaryUser).
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Root reads every file whatever its mode, so a test of an unreadable file reads as "nobody"
// for as long as this lives; it changes nothing when not root. ok() is false when the switch
// was refused, and the test should then be skipped.
class ReadAsOrdinaryUser {
 public:
  ReadAsOrdinaryUser() : wasRoot_(::geteuid() == 0) {
    if (wasRoot_) ok_ = ::seteuid(kNobody) == 0;
  }
  ~ReadAsOrdinaryUser() {
    if (wasRoot_ && ok_ && ::seteuid(0) != 0) std::terminate();
  }
  ReadAsOrdinaryUser(const ReadAsOrdinaryUser&) = delete;
  ReadAsOrdinaryUser& operator=(const ReadAsOrdinaryUser&) = delete;
  bool ok() const { return ok_; }

 private:
  static constexpr uid_t kNobody = 65534;
  bool wasRoot_;
  bool ok_ = true;
};

// A small true-colour picture whose pixels all differ.
inline Bytes smallPng(std::uint32_t width = 6, std::uint32_t height = 4) {
  PngImage image{width, height, 8, kRgba, false, {}, {}, {}};
  for (std::uint32_t i = 0; i < width * height * 4; ++i) {
    image.samples.push_back(static_cast<std::uint16_t>((i * 37 + 11) % 256));
  }
  return writePng(image);
}

// Where a PNG's first image-data chunk's checksum lies.
inline std::size_t imageDataChecksumAt(const Bytes& png) {
  std::size_t at = 8;
  while (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                     png.begin() + static_cast<std::ptrdiff_t>(at + 8)) != "IDAT") {
    at += 12 + (std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                std::size_t{png[at + 2]} << 8 | png[at + 3]);
  }
  const std::size_t length = std::size_t{png[at]} << 24 | std::size_t{png[at + 1]} << 16 |
                             std::size_t{png[at + 2]} << 8 | png[at + 3];
  return at + 8 + length;
}

// A header declaring `width` x `height` pixels, followed only by the end chunk.
inline Bytes headerOnlyPng(std::uint32_t width, std::uint32_t height) {
  Bytes png = pngHeader({width, height, 8, kRgba, false, {}, {}, {}});
  png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return png;
}

// A well-formed PNG whose header declares `width` x `height` pixels but whose image data holds
// one: a decoder that believed the header would set aside room for all of them first.
inline Bytes declaringPng(std::uint32_t width, std::uint32_t height) {
  Bytes png = writePng({1, 1, 8, kRgba, false, {10, 20, 30, 255}, {}, {}});
  const Bytes header = pngHeader({width, height, 8, kRgba, false, {}, {}, {}});
  std::copy(header.begin(), header.end(), png.begin());  // the same length, at the start
  return png;
}

// An interlaced picture whose last pass holds a row of an unknown filter, under correct
// checksums: its decoder fails only after it has set up for the whole picture.
inline Bytes brokenInterlacedPng() {
  const PngImage image{9, 10, 8, kRgba, true, std::vector<std::uint16_t>(9 * 10 * 4, 200), {}, {}};
  Bytes lines = png_detail::scanlines(image);
  const std::size_t lastRow = 1 + std::size_t{image.width} * 4;
  lines[lines.size() - lastRow] = 7;  // filter types end at 4
  Bytes png = pngHeader(image);
  png_detail::putChunk(png, "IDAT", png_detail::storedZlib(lines));
  png_detail::putChunk(png, "IEND", {});
  return png;
}

// One way a picture file can be bad: how to put it at `path`, and a word the refusal names.
struct BadPicture {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
  const char* reason;
  bool readAsOrdinaryUser = false;  // only an ordinary user is kept from reading it
};

inline std::vector<BadPicture> badPictures() {
  const auto bytes = [](Bytes content) {
    return [content](const std::filesystem::path& path) { writeFile(path, content); };
  };
  Bytes truncated = smallPng(40, 30);
  truncated.resize(truncated.size() / 2);
  Bytes corrupted = smallPng();
  corrupted[imageDataChecksumAt(corrupted)] ^= 0x01;
  const std::string text = "this is a note, not a picture\n";
  return {
      {"missing file", [](const std::filesystem::path&) {}, "no such file"},
      {"empty file", bytes({}), "not a PNG"},
      {"directory",
       [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
       "a directory"},
      {"text renamed .png", bytes(Bytes(text.begin(), text.end())), "not a PNG"},
      {"JPEG renamed .png",
       bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0x00,
              0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xD9}),
       "not a PNG"},
      {"truncated PNG", bytes(truncated), "truncated"},
      {"PNG with a corrupted checksum", bytes(corrupted), "checksum"},
      {"interlaced PNG with an unknown row filter", bytes(brokenInterlacedPng()), "filter"},
      {"PNG declaring 100000 x 100000 pixels", bytes(declaringPng(100000, 100000)), "limit"},
      // Last, so a test that must skip it has run every other case.
      {"unreadable file",
       [](const std::filesystem::path& path) {
         writeFile(path, smallPng());
         std::filesystem::permissions(path, std::filesystem::perms::none);
       },
       "Permission denied", true},
  };
}

}  // namespace testing_support
