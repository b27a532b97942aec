#include "pictures/picture_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "pictures/png_decoder.h"

namespace pictures {
namespace {

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkFraming = 12;  // length, type and checksum around a chunk's data
constexpr std::size_t kHeaderDataSize = 13;
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;  // PNG lengths and sizes are 31-bit

DecodedPicture refuse(std::string why) {
  return {{}, std::move(why)};
}

bool startsAsPng(std::span<const unsigned char> bytes) {
  static constexpr unsigned char kSignature[kSignatureSize] = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= kSignatureSize &&
         std::equal(kSignature, kSignature + kSignatureSize, bytes.begin());
}

// The reason the last library call gave, or `fallback` where it left none.
std::string errnoText(const char* fallback) {
  return errno ? std::generic_category().message(errno) : fallback;
}

// Paths travel through the program as UTF-8, as SDL gives them. Built from char8_t, a path
// stays Unicode on Windows too, where one built from char is read in the ANSI code page and
// loses every letter outside it (a user's folder named José, Ирина or 李华).
std::filesystem::path fromUtf8(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The whole folder a file was looked for in, written the platform's way, so that a report
// tells the user where to look.
std::string folderOf(const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(file, error);
  if (error) whole = file;
  return toUtf8(whole.parent_path().make_preferred());
}

std::uint32_t bigEndianAt(std::span<const unsigned char> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

std::uint32_t crc32(std::span<const unsigned char> bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A chunk's type for a message: its four letters, or its number when they are not letters.
std::string chunkName(std::span<const unsigned char> type) {
  std::string name;
  for (unsigned char c : type) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      char number[16];
      std::snprintf(number, sizeof number, "0x%08X", bigEndianAt(type, 0));
      return number;
    }
    name += static_cast<char>(c);
  }
  return name;
}

// Refuses a picture whose header declares a size we will not decode. Runs on the header alone,
// before the decoder allocates anything for the pixels.
std::optional<std::string> refuseSize(std::span<const unsigned char> bytes) {
  if (bytes.size() < kSignatureSize + kChunkFraming + kHeaderDataSize) {
    return "truncated: the file ends inside the PNG header";
  }
  const std::span<const unsigned char> type = bytes.subspan(kSignatureSize + 4, 4);
  if (bigEndianAt(bytes, kSignatureSize) != kHeaderDataSize ||
      std::string_view(reinterpret_cast<const char*>(type.data()), 4) != "IHDR") {
    return "damaged: the PNG does not start with its header chunk";
  }
  const std::uint32_t width = bigEndianAt(bytes, kSignatureSize + 8);
  const std::uint32_t height = bigEndianAt(bytes, kSignatureSize + 12);
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0 || width > kLargestChunk || height > kLargestChunk) {
    return "damaged: the header declares an impossible size of " + size + " pixels";
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    return "refused: " + size + " pixels is over the limit of " + std::to_string(kMaxPictureSide) +
           " pixels a side";
  }
  // At most 4 bytes a pixel once decoded: 16-bit samples are reduced to 8 bits.
  if (std::uint64_t{width} * height * 4 > kMaxPictureBytes) {
    return "refused: " + size + " pixels is over the limit of " +
           std::to_string(kMaxPictureBytes >> 20) + " MiB decoded";
  }
  return std::nullopt;
}

// Walks every chunk up to the end chunk, checking that each is whole and its checksum right.
// The decoder would catch most of these too, but prints its own messages on stderr and
// reports them all as one vague error.
std::optional<std::string> refuseDamage(std::span<const unsigned char> bytes) {
  std::size_t at = kSignatureSize;
  bool imageData = false;
  while (bytes.size() - at >= kChunkFraming) {
    const std::uint32_t length = bigEndianAt(bytes, at);
    const std::span<const unsigned char> type = bytes.subspan(at + 4, 4);
    if (length > kLargestChunk) return "damaged: a chunk declares an impossible length";
    if (length > bytes.size() - at - kChunkFraming) {
      return "truncated: the file ends inside chunk " + chunkName(type);
    }
    const std::span<const unsigned char> checked = bytes.subspan(at + 4, 4 + std::size_t{length});
    if (crc32(checked) != bigEndianAt(bytes, at + 8 + length)) {
      return "damaged: chunk " + chunkName(type) + " has a wrong checksum";
    }
    const std::string name = chunkName(type);
    if (name == "IEND") {
      if (!imageData) return "damaged: the PNG holds no image data";
      return std::nullopt;
    }
    imageData = imageData || name == "IDAT";
    at += kChunkFraming + length;
  }
  return "truncated: the file ends before the PNG's end chunk";
}

// Checks what is at `file` before reading it whole. On Windows the stream opens the file
// through its UTF-16 name.
DecodedPicture readFile(const std::filesystem::path& file, raster::ChannelOrder order) {
  std::error_code status;
  const std::filesystem::file_status type = std::filesystem::status(file, status);
  if (type.type() == std::filesystem::file_type::not_found) return refuse("no such file");
  if (status) return refuse(status.message());
  if (std::filesystem::is_directory(type)) return refuse("a directory, not a file");
  if (!std::filesystem::is_regular_file(type)) return refuse("not a regular file");
  const std::uintmax_t size = std::filesystem::file_size(file, status);
  if (status) return refuse(status.message());
  if (size > kMaxPictureBytes) {
    return refuse("the file of " + std::to_string(size >> 20) + " MiB is over the limit of " +
                  std::to_string(kMaxPictureBytes >> 20) + " MiB");
  }

  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse("cannot open: " + errnoText("refused"));
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return refuse("cannot read: " + errnoText("a read error"));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return decodePicture(bytes, order);
}

}  // namespace

DecodedPicture decodePicture(std::span<const unsigned char> bytes, raster::ChannelOrder order) {
  if (bytes.empty()) return refuse("an empty file, not a PNG file");
  if (bytes.size() > kMaxPictureBytes) return refuse("the file is over the decoded-size limit");
  // Pictures are PNG only; anything else is refused rather than guessed at.
  if (!startsAsPng(bytes)) return refuse("not a PNG file");
  if (auto why = refuseSize(bytes)) return refuse(std::move(*why));
  if (auto why = refuseDamage(bytes)) return refuse(std::move(*why));
  std::string why;
  raster::Sprite sprite = decodePng(bytes, order, why);
  if (sprite.empty()) return refuse(why.empty() ? "cannot decode" : why);
  return {std::move(sprite), {}};
}

DecodedPicture readPictureFile(const std::string& path, raster::ChannelOrder order) {
  const std::filesystem::path file = fromUtf8(path);
  DecodedPicture picture = readFile(file, order);
  if (picture.sprite.empty()) picture.error += " (looked in " + folderOf(file) + ")";
  return picture;
}

}  // namespace pictures
