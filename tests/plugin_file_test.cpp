// The plug-in's file is refused before it is mapped when it is not a whole library for this
// machine, or not the plug-in: a library cut short killed the program with SIGBUS as it was
// loaded, and another library's constructors would run in the program.

#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/accessibility/linux_plugin_file.h"

namespace {

constexpr const char* kEntry = "pulley_atk_start_2";

std::string whyNot(const std::string& path, const std::string& entry = kEntry) {
  return host::atk::whyNotLoadable(path, entry).value_or("loadable");
}

// A library this test has loaded itself: whole, for this machine, and not the plug-in.
std::string loadedLibrary(const char* name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash != std::string::npos && line.find(name) != std::string::npos) {
      return line.substr(slash);
    }
  }
  return "";
}

std::vector<char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PluginFile : public ::testing::Test {
 protected:
  PluginFile()
      : folder_(std::filesystem::temp_directory_path() /
                ("plugin-file-test-" + std::to_string(getpid()))),
        library_(bytesOf(PULLEY_ATK_PLUGIN)) {
    std::filesystem::create_directories(folder_);
  }
  ~PluginFile() override { std::filesystem::remove_all(folder_); }

  // Writes `bytes` to a file of the test's folder and judges it.
  std::string judged(const std::vector<char>& bytes) {
    const std::string path = (folder_ / "pulley-atk.so").string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return whyNot(path);
  }

  std::vector<char> cut(std::size_t size) const {
    return {library_.begin(), library_.begin() + std::ptrdiff_t(size)};
  }

  std::filesystem::path folder_;
  const std::vector<char> library_;
};

TEST_F(PluginFile, LetsOnlyAWholeLibraryForThisMachineThrough) {
  ASSERT_GT(library_.size(), 16384u) << "the built plug-in at " << PULLEY_ATK_PLUGIN;
  const std::size_t whole = library_.size();
  const std::string cutShortOf = " of its " + std::to_string(whole) + " bytes";
  auto withByte = [this](std::size_t at, char value) {
    std::vector<char> changed = library_;
    changed[at] = value;
    return changed;
  };
  struct Case {
    const char* name;
    std::vector<char> bytes;
    std::string why;
  };
  const Case cases[] = {
      {"the library as built", library_, "loadable"},
      {"the first 8 KB, as a broken download leaves it", cut(8192), "cut short: 8192" + cutShortOf},
      {"all but its last byte", cut(whole - 1),
       "cut short: " + std::to_string(whole - 1) + cutShortOf},
      {"half of it", cut(whole / 2), "cut short: " + std::to_string(whole / 2) + cutShortOf},
      {"its ELF header only", cut(sizeof(Elf64_Ehdr)),
       "cut short: " + std::to_string(sizeof(Elf64_Ehdr)) + " bytes, less than its headers take"},
      {"empty", {}, "empty"},
      {"shorter than an ELF header", cut(20), "not a shared library"},
      {"a text file", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a shared library"},
      {"for another machine", withByte(offsetof(Elf64_Ehdr, e_machine), char(EM_AARCH64)),
       "built for another kind of machine"},
      {"for 32-bit x86", withByte(EI_CLASS, ELFCLASS32), "built for another kind of machine"},
      {"an object file, not a library", withByte(offsetof(Elf64_Ehdr, e_type), ET_REL),
       "not a shared library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(judged(c.bytes), c.why);
  }
}

TEST_F(PluginFile, RefusesAWholeLibraryThatIsNotThePlugIn) {
  const std::string other = loadedLibrary("libdbus-1.so");
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(whyNot(other), "another library, not this build's plug-in (no pulley_atk_start_2)");
  // The plug-in of a build whose interface has another entry point.
  EXPECT_EQ(whyNot(PULLEY_ATK_PLUGIN, "pulley_atk_start_3"),
            "another library, not this build's plug-in (no pulley_atk_start_3)");
  // A symbol the plug-in needs from elsewhere is not one it defines.
  EXPECT_EQ(whyNot(PULLEY_ATK_PLUGIN, "atk_bridge_adaptor_init"),
            "another library, not this build's plug-in (no atk_bridge_adaptor_init)");
}

TEST_F(PluginFile, SaysWhyWhenThereIsNoFileToRead) {
  EXPECT_EQ(whyNot((folder_ / "missing.so").string()), "cannot open it: No such file or directory");
  EXPECT_EQ(whyNot(folder_.string()), "not a file");
}

}  // namespace
