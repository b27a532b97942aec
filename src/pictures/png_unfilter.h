#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pictures {

// Undoes PNG's row filter in place for one row of 8-bit RGBA image data as inflated from a
// file's image data chunks: `row` is its filter byte followed by its bytes, `above` the bytes of
// the row above as undone already (null for the first row). False when the filter byte is none
// of PNG's, and the row is left as it was.
bool unfilterRgbaRow(std::span<std::uint8_t> row, const std::uint8_t* above);

// The same for a whole image: `height` rows of a filter byte followed by `width` * 4 bytes.
// Returns an empty string, or why the data is damaged (its length, or a filter PNG does not
// have).
std::string unfilterRgbaRows(std::span<std::uint8_t> rows, int width, int height);

}  // namespace pictures
