/*
 * Turns the text files under /proc/PID into figures: CPU time and voluntary context switches are
 * added up over the threads, memory comes from the status fields, and the mapped file names tell
 * whether graphics libraries are loaded. Nothing is kept between calls, so a rate takes two
 * samples and their difference.
 */
#include "process_stats.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace probe {
namespace {

// The value of a "Name:   value" line of a /proc status file, or -1.
long statusField(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file);
  std::string key;
  long value = 0;
  while (in >> key) {
    // The colon makes only the whole field name match. A value that is not a number fails the
    // stream, which ends the loop and gives -1.
    if (key == name + ":" && in >> value) return value;
    in.ignore(1 << 16, '\n');
  }
  return -1;
}

}  // namespace

std::optional<ProcessSample> sampleProcess(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  ProcessSample sample;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long nanoseconds = 0;
    if (!(schedstat >> nanoseconds)) continue;  // the thread ended meanwhile
    sample.cpu += std::chrono::nanoseconds(nanoseconds);
    // An unreadable field comes back as -1 and must not lower the sum.
    sample.wakeups += std::max(0L, statusField(task.path() / "status", "voluntary_ctxt_switches"));
    any = true;
  }
  // Without one readable thread the result is empty, not a sample of zeros.
  if (error || !any) return std::nullopt;
  return sample;
}

ResidentMemory residentMemory(pid_t pid) {
  const std::filesystem::path status = "/proc/" + std::to_string(pid) + "/status";
  return {std::max(0L, statusField(status, "VmHWM")), std::max(0L, statusField(status, "RssAnon")),
          std::max(0L, statusField(status, "RssFile"))};
}

bool mapsGlDriver(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash + 1);
    if (file.starts_with("libGL") || file.starts_with("libEGL") ||
        file.find("_dri.so") != std::string::npos || file.starts_with("libgallium")) {
      return true;
    }
  }
  return false;
}

}  // namespace probe
