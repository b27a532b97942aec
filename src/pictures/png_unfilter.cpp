/*
 * Rebuilds filtered RGBA rows in place, from the top down, because a row may depend on the
 * finished bytes of the row above. unfilterRgbaRows checks the buffer's length against the size,
 * then hands each row to unfilterRgbaRow, which picks the rule by the filter byte. A failure
 * partway leaves the earlier rows already undone.
 */
#include "pictures/png_unfilter.h"

#include <cstddef>
#include <cstdlib>

namespace pictures {
namespace {

constexpr std::size_t kPixelBytes = 4;

std::uint8_t sum(int a, int b) {
  return static_cast<std::uint8_t>(a + b);  // PNG's filters wrap at 256
}

// Whichever of left, above and above-left is nearest to left + above - above-left, in that
// order where they tie.
int paeth(int left, int above, int aboveLeft) {
  // The estimate is left + above - aboveLeft, so its distance to left is just |above - aboveLeft|.
  // With left 10, above 20 and aboveLeft 15, the distances are 5, 5 and 0, and 15 is returned.
  const int toLeft = std::abs(above - aboveLeft);
  const int toAbove = std::abs(left - aboveLeft);
  const int toAboveLeft = std::abs(left + above - 2 * aboveLeft);
  if (toLeft <= toAbove && toLeft <= toAboveLeft) return left;
  return toAbove <= toAboveLeft ? above : aboveLeft;
}

}  // namespace

bool unfilterRgbaRow(std::span<std::uint8_t> row, const std::uint8_t* above) {
  if (row.empty()) return false;
  std::uint8_t* const bytes = row.data() + 1;
  const std::size_t size = row.size() - 1;
  // The row above the first is all zeros, as PNG has it.
  const auto up = [&](std::size_t x) -> int { return above ? above[x] : 0; };
  // Reads bytes this row has already undone, so the loops below must run from left to right.
  const auto left = [&](std::size_t x) -> int {
    return x < kPixelBytes ? 0 : bytes[x - kPixelBytes];
  };
  switch (row[0]) {
    case 0:
      return true;
    case 1:
      for (std::size_t x = kPixelBytes; x < size; ++x) bytes[x] = sum(bytes[x], left(x));
      return true;
    case 2:
      for (std::size_t x = 0; above && x < size; ++x) bytes[x] = sum(bytes[x], up(x));
      return true;
    case 3:
      // The average is taken in int: 200 and 100 give 150, with no wrap before halving.
      for (std::size_t x = 0; x < size; ++x) bytes[x] = sum(bytes[x], (left(x) + up(x)) / 2);
      return true;
    case 4:
      for (std::size_t x = 0; x < size; ++x) {
        const int aboveLeft = x < kPixelBytes ? 0 : up(x - kPixelBytes);
        bytes[x] = sum(bytes[x], paeth(left(x), up(x), aboveLeft));
      }
      return true;
    default:
      return false;
  }
}

std::string unfilterRgbaRows(std::span<std::uint8_t> rows, int width, int height) {
  if (width <= 0 || height <= 0) return "damaged: it has no pixels";
  const std::size_t stride = static_cast<std::size_t>(width) * kPixelBytes + 1;
  // Dividing avoids a stride times height product that could overflow.
  if (rows.size() / stride != static_cast<std::size_t>(height) || rows.size() % stride != 0) {
    return "damaged: its image data is not as long as its size says";
  }
  for (int y = 0; y < height; ++y) {
    const std::span<std::uint8_t> row = rows.subspan(static_cast<std::size_t>(y) * stride, stride);
    if (!unfilterRgbaRow(row, y ? row.data() + 1 - stride : nullptr)) {
      return "damaged: row " + std::to_string(y) + " has no filter " + std::to_string(row[0]);
    }
  }
  return {};
}

}  // namespace pictures
