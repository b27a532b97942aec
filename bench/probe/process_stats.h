#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

// What the kernel counts for a running process, read from /proc.

namespace probe {

struct ProcessSample {
  // CPU time of all its threads, user and system, to the nanosecond (the scheduler's own
  // count, not the 10 ms ticks of /proc/PID/stat).
  std::chrono::nanoseconds cpu{0};
  // Times its threads blocked and were woken again: a sleeping loop that polls on a timer
  // shows here even when it uses almost no CPU.
  long wakeups = 0;
};

// Empty when the process is gone. Threads that have already ended are not counted; the
// programs measured here keep theirs for their whole life.
std::optional<ProcessSample> sampleProcess(pid_t pid);

struct ResidentMemory {
  long peakKib = 0;  // the most it has had so far (VmHWM)
  long anonKib = 0;  // now, in its own heap and mappings (RssAnon)
  long fileKib = 0;  // now, in pages of files such as shared libraries (RssFile)
};

// Zeros when unknown.
ResidentMemory residentMemory(pid_t pid);

// Whether the process has an OpenGL or EGL library or a Mesa driver mapped: what any GPU
// drawing path loads, and a window surface shown with plain X11 calls never does.
bool mapsGlDriver(pid_t pid);

}  // namespace probe
