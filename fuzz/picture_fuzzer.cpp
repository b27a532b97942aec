// libFuzzer target: arbitrary bytes as a picture file, through the loader as the program uses
// it (file checks, PNG checks, decode, premultiplied pixels) and drawn once, scaled, into a
// small picture in memory.
// Each input goes in twice: as it is, and with every chunk's checksum made right, since a
// mutation inside a chunk would otherwise only ever reach the checksum test.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "pictures/picture_file.h"
#include "pictures/picture_store.h"
#include "png_writer.h"
#include "raster/pixel_canvas.h"

namespace {

// What lives for the whole run: a folder for the input file and pixels in memory to draw in,
// so no display is needed.
struct Session {
  Session() {
    char pattern[] = "/tmp/picture-fuzzer-XXXXXX";
    if (mkdtemp(pattern)) folder = std::string(pattern) + "/";
  }
  ~Session() {
    std::remove((folder + kAsset).c_str());
    rmdir(folder.c_str());
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  static constexpr const char* kAsset = "picture.png";
  std::string folder;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(96 * 64);
  raster::PixelView target{pixels.data(), 96, 64, 96};
};

Session& session() {
  static Session instance;
  return instance;
}

// A copy of `bytes` with the checksum of every whole chunk after the signature recomputed.
std::vector<unsigned char> withRightChecksums(const std::uint8_t* bytes, std::size_t size) {
  std::vector<unsigned char> fixed(bytes, bytes + size);
  std::size_t at = 8;
  while (at + 12 <= size) {
    const std::size_t length = std::size_t{fixed[at]} << 24 | std::size_t{fixed[at + 1]} << 16 |
                               std::size_t{fixed[at + 2]} << 8 | fixed[at + 3];
    if (length > size - at - 12) break;
    const std::uint32_t crc = testing_support::pngCrc(std::span(fixed).subspan(at + 4, 4 + length));
    for (int i = 0; i < 4; ++i) {
      fixed[at + 8 + length + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    at += 12 + length;
  }
  return fixed;
}

void loadAndDraw(const unsigned char* data, std::size_t size) {
  Session& s = session();
  if (s.folder.empty()) __builtin_trap();
  std::FILE* file = std::fopen((s.folder + Session::kAsset).c_str(), "wb");
  if (!file) __builtin_trap();
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) __builtin_trap();

  std::ostringstream stream;
  ui::StreamReports reports(stream);
  pictures::PictureFiles files(s.folder);
  pictures::PictureStore pictures(files, raster::ChannelOrder::Argb, reports);
  raster::PixelCanvas canvas(s.target, raster::ChannelOrder::Argb, pictures);
  const ui::ImageLoad load = pictures.load(Session::kAsset);
  if (load.image) {
    canvas.fill(s.target.bounds(), 0xFFFFFBFF);
    canvas.drawImage(*load.image, {-3, 2, 90, 40}, s.target.bounds());
    canvas.drawImage(*load.image, {5, 7, 3, 1}, s.target.bounds());
  } else if (load.error.empty() || load.error.find('\n') != std::string::npos) {
    __builtin_trap();  // every refusal is one line of reason
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  loadAndDraw(data, size);
  const std::vector<unsigned char> fixed = withRightChecksums(data, size);
  if (!std::equal(fixed.begin(), fixed.end(), data)) loadAndDraw(fixed.data(), fixed.size());
  return 0;
}
