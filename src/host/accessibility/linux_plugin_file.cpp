// Linux: a shared library's file checked against its own ELF headers before it is loaded.
// Implements: the identification (magic, class, byte order, version) and the machine compared
// with the running program's own header; the program headers, every loaded segment, the dynamic
// section and the section headers (which linkers put at the file's end) within the file; the
// entry point among the dynamic symbols.
// Does not: check the contents of the segments (a library damaged in place, not cut short, is
// dlopen's to refuse), or follow the libraries it needs.
#include "host/accessibility/linux_plugin_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The linker's name for the running program's own ELF header.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace host::atk {
namespace {

class File {
 public:
  explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool opened() const { return fd_ >= 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool readAt(int fd, void* into, std::size_t bytes, std::uint64_t offset) {
  auto* at = static_cast<char*>(into);
  while (bytes > 0) {
    const ssize_t got = pread(fd, at, bytes, static_cast<off_t>(offset));
    if (got <= 0) return false;
    at += got;
    bytes -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// Whether [offset, offset + bytes) lies within a file of `size` bytes, without overflow.
bool within(std::uint64_t offset, std::uint64_t bytes, std::uint64_t size) {
  return offset <= size && bytes <= size - offset;
}

std::string cutShort(std::uint64_t needs, std::uint64_t size) {
  return "cut short: " + std::to_string(size) + " of its " + std::to_string(needs) + " bytes";
}

// Whether the dynamic symbols of a file of `size` bytes, whose section headers are `sections`,
// define the function `entry`.
bool definesFunction(int fd, std::uint64_t size, const std::vector<ElfW(Shdr)>& sections,
                     const std::string& entry) {
  // Beyond any plug-in's size: a header that says more is not to be believed.
  constexpr std::uint64_t kMostBytes = 64u << 20;
  for (const ElfW(Shdr) & symbols : sections) {
    if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= sections.size()) continue;
    const ElfW(Shdr)& names = sections[symbols.sh_link];
    if (names.sh_type != SHT_STRTAB || !within(symbols.sh_offset, symbols.sh_size, size) ||
        !within(names.sh_offset, names.sh_size, size) || symbols.sh_size > kMostBytes ||
        names.sh_size > kMostBytes) {
      return false;
    }
    std::vector<ElfW(Sym)> table(symbols.sh_size / sizeof(ElfW(Sym)));
    std::vector<char> text(names.sh_size);
    if (!readAt(fd, table.data(), table.size() * sizeof(ElfW(Sym)), symbols.sh_offset) ||
        !readAt(fd, text.data(), text.size(), names.sh_offset)) {
      return false;
    }
    for (const ElfW(Sym) & symbol : table) {
      if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC ||
          symbol.st_name >= text.size() || text.size() - symbol.st_name <= entry.size()) {
        continue;
      }
      if (std::memcmp(&text[symbol.st_name], entry.c_str(), entry.size() + 1) == 0) return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> whyNotLoadable(const std::string& path, const std::string& entry) {
  const File file(path);
  if (!file.opened()) return std::string("cannot open it: ") + std::strerror(errno);
  struct stat status {};
  if (fstat(file.fd(), &status) != 0) return std::string("cannot read it: ") + std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "not a file";
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size == 0) return "empty";

  ElfW(Ehdr) header{};
  if (size < sizeof header || !readAt(file.fd(), &header, sizeof header, 0) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return "not a shared library";
  }
  const ElfW(Ehdr)& ours = __ehdr_start;
  if (header.e_ident[EI_CLASS] != ours.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != ours.e_ident[EI_DATA] || header.e_machine != ours.e_machine) {
    return "built for another kind of machine";
  }
  if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_type != ET_DYN ||
      header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0) {
    return "not a shared library";
  }

  // How long the file must be for all its headers say: where the program headers, every
  // segment the loader maps and the section headers end.
  const std::uint64_t programHeaders = std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr));
  if (!within(header.e_phoff, programHeaders, size)) {
    return "cut short: " + std::to_string(size) + " bytes, less than its headers take";
  }
  std::uint64_t needs = header.e_phoff + programHeaders;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!readAt(file.fd(), segments.data(), programHeaders, header.e_phoff)) return "cannot read it";
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    if (segment.p_offset > UINT64_MAX - segment.p_filesz) return "not a shared library";
    needs = std::max<std::uint64_t>(needs, segment.p_offset + segment.p_filesz);
  }
  const std::uint64_t sectionHeaders = std::uint64_t{header.e_shnum} * header.e_shentsize;
  if (sectionHeaders != 0) {
    if (header.e_shoff > UINT64_MAX - sectionHeaders) return "not a shared library";
    needs = std::max<std::uint64_t>(needs, header.e_shoff + sectionHeaders);
  }
  if (needs > size) return cutShort(needs, size);

  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (header.e_shentsize != sizeof(ElfW(Shdr)) ||
      !readAt(file.fd(), sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff) ||
      !definesFunction(file.fd(), size, sections, entry)) {
    return "another library, not this build's plug-in (no " + entry + ")";
  }
  return std::nullopt;
}

}  // namespace host::atk
