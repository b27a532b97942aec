#include "pictures/asset_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program folder laid out as the build tree, an installed package, or neither.
struct Layout {
  const char* name;
  std::vector<const char*> folders;  // made under the scratch root
  const char* program;               // the program's folder, under the root
  const char* expected;              // the asset folder, under the root
};

const Layout kLayouts[] = {
    {"AssetsBesideTheProgram", {"bin/assets"}, "bin/", "bin/"},
    {"InstalledUnderShare", {"bin", "share/pulley/assets"}, "bin/", "bin/../share/pulley/"},
    {"BesideWinsOverInstalled", {"bin/assets", "share/pulley/assets"}, "bin/", "bin/"},
    {"NeitherNamesTheProgramsFolder", {"bin"}, "bin/", "bin/"},
    {"NonAsciiFolder",
     {"Ünterricht ファイル/assets"},
     "Ünterricht ファイル/",
     "Ünterricht ファイル/"},
};

TEST(AssetFolder, IsFoundFromTheProgramsFolder) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const fs::path root = fs::path(testing::TempDir()) / "asset_folder" / layout.name;
    fs::remove_all(root);
    for (const char* folder : layout.folders) {
      const std::string name(folder);
      fs::create_directories(root / fs::path(std::u8string(name.begin(), name.end())));
    }
    const std::u8string rootName = root.u8string();
    const std::string base = std::string(rootName.begin(), rootName.end()) + "/";
    EXPECT_EQ(pictures::assetFolder(base + layout.program), base + layout.expected);
    fs::remove_all(root);
  }
}

TEST(AssetFolder, WithoutAProgramFolderIsEmpty) {
  EXPECT_EQ(pictures::assetFolder(""), "");
}

}  // namespace
