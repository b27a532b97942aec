// Starts one program on the X server named by $DISPLAY and measures it from outside:
//   first_frame_ms      from the start until the screen shows the finished page
//   first_frame_cpu_ms  CPU the program used until then
//   idle_cpu_ms_per_s   CPU per second while nothing moves, from 1 s after the first frame
//   idle_wakeups_per_s  times per second its threads woke up meanwhile
//   idle_frames         drawings on the screen meanwhile
//   motion_fps          drawings per second during the motion a click starts (with --click)
//   motion_cpu_ms_per_s CPU per second during that motion
//   server_cpu_ms_per_s the X server's CPU per second during that motion (with --server-pid)
//   peak_rss_kib        the most resident memory the program had, just before it is closed
//   anon_rss_kib, file_rss_kib  what it had resident then, in its own memory and in file pages
//   refresh_hz          the display mode's refresh rate (0: the server tells none)
// as "name value" lines on stdout. The page counts as finished when every --page point shows
// the --background colour and every --drawn point is clearly another colour. Points are
// fractions of the program's window.
//
// Usage: bench_probe [--background RRGGBB] [--page FX,FY]... [--drawn FX,FY]...
//                    [--click FX,FY] [--idle S] [--motion S] [--server-pid PID]
//                    [--log FILE] -- PROGRAM [ARGUMENTS...]

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_stats.h"
#include "screen_watch.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration;

struct Fraction {
  double x = 0;
  double y = 0;
};

struct Options {
  std::uint32_t background = 0xFFFBFF;
  std::vector<Fraction> page;
  std::vector<Fraction> drawn;
  std::optional<Fraction> click;
  double idleSeconds = 2;
  double motionSeconds = 4;
  pid_t serverPid = 0;
  std::string log = "/dev/null";
  std::vector<char*> command;
};

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "bench_probe: " << why << '\n';
  std::exit(2);
}

Fraction parseFraction(const std::string& text) {
  Fraction f;
  if (std::sscanf(text.c_str(), "%lf,%lf", &f.x, &f.y) != 2) fail("not a point FX,FY: " + text);
  return f;
}

Options parse(int argc, char** argv) {
  Options options;
  int i = 1;
  const auto value = [&]() -> std::string {
    if (i + 1 >= argc) fail(std::string(argv[i]) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--") {
      options.command.assign(argv + i + 1, argv + argc);
      break;
    }
    if (flag == "--background") {
      options.background = static_cast<std::uint32_t>(std::stoul(value(), nullptr, 16));
    } else if (flag == "--page") {
      options.page.push_back(parseFraction(value()));
    } else if (flag == "--drawn") {
      options.drawn.push_back(parseFraction(value()));
    } else if (flag == "--click") {
      options.click = parseFraction(value());
    } else if (flag == "--idle") {
      options.idleSeconds = std::stod(value());
    } else if (flag == "--motion") {
      options.motionSeconds = std::stod(value());
    } else if (flag == "--server-pid") {
      options.serverPid = std::stoi(value());
    } else if (flag == "--log") {
      options.log = value();
    } else {
      fail("unknown option " + flag);
    }
  }
  if (options.command.empty()) fail("no program given after --");
  options.command.push_back(nullptr);
  return options;
}

pid_t start(const Options& options) {
  const pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    const int log = open(options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, STDOUT_FILENO);
      dup2(log, STDERR_FILENO);
    }
    execv(options.command[0], options.command.data());
    _exit(127);
  }
  return pid;
}

int channelDistance(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  }
  return sum;
}

class Measurement {
 public:
  Measurement(const Options& options, probe::ScreenWatch& screen)
      : options_(options), screen_(screen) {}

  void run() {
    refreshHz_ = screen_.refreshHz();
    const Clock::time_point started = Clock::now();
    pid_ = start(options_);
    waitForPage(started);
    measureIdle();
    if (options_.click) measureMotion();
    memory_ = probe::residentMemory(pid_);
    stop();
  }

  void print() const {
    std::printf("first_frame_ms %.2f\n", firstFrameMs_);
    std::printf("first_frame_cpu_ms %.2f\n", firstFrameCpuMs_);
    std::printf("idle_cpu_ms_per_s %.3f\n", idleCpu_);
    std::printf("idle_wakeups_per_s %.2f\n", idleWakeups_);
    std::printf("idle_frames %ld\n", idleFrames_);
    if (options_.click) {
      std::printf("motion_fps %.2f\n", motionFps_);
      std::printf("motion_cpu_ms_per_s %.1f\n", motionCpu_);
      if (options_.serverPid) std::printf("server_cpu_ms_per_s %.1f\n", serverCpu_);
    }
    std::printf("peak_rss_kib %ld\n", memory_.peakKib);
    std::printf("anon_rss_kib %ld\n", memory_.anonKib);
    std::printf("file_rss_kib %ld\n", memory_.fileKib);
    std::printf("refresh_hz %.3f\n", refreshHz_);
  }

 private:
  probe::ProcessSample sample(pid_t pid) {
    const auto taken = probe::sampleProcess(pid);
    if (!taken) fail("the program exited early (see its log " + options_.log + ")");
    return *taken;
  }

  bool pageFinished() {
    const auto& box = *screen_.mappedWindow();
    const auto colour = [&](Fraction f) {
      return screen_.colourAt(box.x + static_cast<int>(f.x * box.width),
                              box.y + static_cast<int>(f.y * box.height));
    };
    for (const Fraction f : options_.page) {
      if (channelDistance(colour(f), options_.background) > 3) return false;
    }
    for (const Fraction f : options_.drawn) {
      if (channelDistance(colour(f), options_.background) <= 48) return false;
    }
    return true;
  }

  void waitForPage(Clock::time_point started) {
    const Clock::time_point deadline = started + std::chrono::seconds(30);
    // The damage on the root window reports every drawing on the screen, so the page is
    // looked at after each one (once the window is known).
    for (long checked = -1;;) {
      if (Clock::now() > deadline) fail("no finished page on the screen within 30 s");
      screen_.pump(Clock::now() + std::chrono::milliseconds(50));
      if (!screen_.mappedWindow()) continue;
      if (screen_.drawings() == checked) continue;
      checked = screen_.drawings();
      if (pageFinished()) break;
    }
    firstFrame_ = Clock::now();
    firstFrameMs_ = duration<double, std::milli>(firstFrame_ - started).count();
    firstFrameCpuMs_ = duration<double, std::milli>(sample(pid_).cpu).count();
  }

  static Clock::time_point after(Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
  }

  void pumpUntil(Clock::time_point until) {
    while (Clock::now() < until) screen_.pump(until);
  }

  void measureIdle() {
    pumpUntil(firstFrame_ + std::chrono::seconds(1));
    const auto from = sample(pid_);
    const long drawings = screen_.drawings();
    const Clock::time_point begin = Clock::now();
    pumpUntil(after(begin, options_.idleSeconds));
    const auto to = sample(pid_);
    const double seconds = duration<double>(Clock::now() - begin).count();
    idleCpu_ = duration<double, std::milli>(to.cpu - from.cpu).count() / seconds;
    idleWakeups_ = static_cast<double>(to.wakeups - from.wakeups) / seconds;
    idleFrames_ = screen_.drawings() - drawings;
  }

  void measureMotion() {
    const auto& box = *screen_.mappedWindow();
    screen_.click(box.x + static_cast<int>(options_.click->x * box.width),
                  box.y + static_cast<int>(options_.click->y * box.height));
    // Past the click's own handling and the motion's first frame.
    pumpUntil(Clock::now() + std::chrono::milliseconds(250));
    const auto from = sample(pid_);
    const auto serverFrom = options_.serverPid ? probe::sampleProcess(options_.serverPid)
                                               : std::optional<probe::ProcessSample>();
    const long drawings = screen_.drawings();
    const Clock::time_point begin = Clock::now();
    pumpUntil(after(begin, options_.motionSeconds));
    const auto to = sample(pid_);
    const auto serverTo = options_.serverPid ? probe::sampleProcess(options_.serverPid)
                                             : std::optional<probe::ProcessSample>();
    const double seconds = duration<double>(Clock::now() - begin).count();
    motionFps_ = static_cast<double>(screen_.drawings() - drawings) / seconds;
    motionCpu_ = duration<double, std::milli>(to.cpu - from.cpu).count() / seconds;
    if (serverFrom && serverTo) {
      serverCpu_ = duration<double, std::milli>(serverTo->cpu - serverFrom->cpu).count() / seconds;
    }
  }

  void stop() {
    kill(pid_, SIGTERM);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        fail("the program did not quit within 10 s of SIGTERM");
      }
      usleep(10'000);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fail("the program did not exit cleanly after SIGTERM");
    }
  }

  const Options& options_;
  probe::ScreenWatch& screen_;
  pid_t pid_ = 0;
  Clock::time_point firstFrame_;
  double firstFrameMs_ = 0;
  double firstFrameCpuMs_ = 0;
  double idleCpu_ = 0;
  double idleWakeups_ = 0;
  long idleFrames_ = 0;
  double motionFps_ = 0;
  double motionCpu_ = 0;
  double serverCpu_ = 0;
  probe::ResidentMemory memory_;
  double refreshHz_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  try {
    probe::ScreenWatch screen;
    Measurement measurement(options, screen);
    measurement.run();
    measurement.print();
  } catch (const std::exception& error) {
    fail(error.what());
  }
  return 0;
}
