#pragma once

namespace host {

// Rows the browser build handles at a time, both where the program paints the canvas and where
// the page hands it a decoded picture: a band of a 4K canvas is then about 1 MB, and a frame is
// put on the canvas in a few dozen calls. The page's loader takes the figure from here
// (web/CMakeLists.txt).
inline constexpr int kBandRows = 64;

}  // namespace host
