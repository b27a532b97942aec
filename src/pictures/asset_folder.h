#pragma once

#include <string>

namespace pictures {

// The folder that asset paths are relative to, for a program in `programFolder` (UTF-8, ending
// in a separator, as SDL_GetBasePath gives it): its assets/ beside the program (the build tree,
// the unzipped Windows folder, the web page's files), else the share/pulley/ of an installed
// bin/pulley (the Linux packages). With neither, the folder beside the program, so that load
// errors name it. Ends in a separator; empty when `programFolder` is.
std::string assetFolder(const std::string& programFolder);

}  // namespace pictures
