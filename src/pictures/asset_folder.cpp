#include "pictures/asset_folder.h"

#include <filesystem>
#include <system_error>

namespace pictures {
namespace {

bool hasAssets(const std::string& root) {
  // The path is UTF-8; as char8_t it stays UTF-8 on Windows too, where a char path would be
  // read in the ANSI code page.
  const std::u8string folder(root.begin(), root.end());
  std::error_code error;
  return std::filesystem::is_directory(folder + u8"assets", error);
}

}  // namespace

std::string assetFolder(const std::string& programFolder) {
  if (programFolder.empty()) return programFolder;
  const std::string installed = programFolder + "../share/pulley/";
  return hasAssets(programFolder) || !hasAssets(installed) ? programFolder : installed;
}

}  // namespace pictures
