// Starts one program on the X server named by $DISPLAY and measures it from outside:
//   first_frame_ms        from the start until the screen shows the finished page
//   first_frame_cpu_ms    CPU the program used until then
//   first_frame_complete  1 when the first drawing after the window was mapped already showed
//                         the finished page, 0 when something else was shown first, -1 when
//                         more was drawn before the probe could look and all of it covered
//                         the window (then only what came last is known to be finished)
//   idle_cpu_ms_per_s     CPU per second while nothing moves, from 1 s after the first frame
//   idle_wakeups_per_s    times per second its threads woke up meanwhile
//   idle_frames           frames drawn on the screen meanwhile
//   resize_N_ms           for the Nth --resize: from the request until the program has drawn
//                         the whole window anew and it shows the page and the desk where they
//                         belong at the new size (the truck and the mass glide to their new
//                         places over seconds, as after any resize; each next step waits for
//                         the page to be at rest again)
//   resize_N_cpu_ms       CPU the program used meanwhile
// and unless --bare, during the motion a click on the truck starts (at the last size):
//   motion_fps            frames drawn per second (a frame is the drawings of one present)
//   motion_drawings_per_s drawing operations per second (one per rectangle presented)
//   motion_cpu_ms_per_s   CPU per second
//   server_cpu_ms_per_s   the X server's CPU per second (with --server-pid)
//   truck_positions_per_s distinct positions of the truck shown per second
//   truck_steps_per_s     whole-pixel steps the truck makes per second at this window width
//   truck_latest_ms       how much later than due the latest truck position showed
//   motion_width          the window's width then
// and at the end:
//   peak_rss_kib          the most resident memory the program had, just before it is closed
//   anon_rss_kib, file_rss_kib  what it had resident then, in its own memory and in file pages
//   gl_driver_loaded      1 when an OpenGL/EGL library or a Mesa driver is mapped in it
//   refresh_hz            the display mode's refresh rate (0: the server tells none)
// as "name value" lines on stdout. Where the page shows what comes from the scene description
// (tests/lib/scene.txt); the page counts as finished when every page point shows the page
// colour, every drawn point is clearly another colour and the truck's left end is where it
// rests. With --bare the program shows the page colour alone: every point must show it, and
// nothing is clicked.
//
// Usage: bench_probe --scene FILE [--bare] [--idle S] [--motion S] [--resize WxH]...
//                    [--server-pid PID] [--log FILE] -- PROGRAM [ARGUMENTS...]

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour.h"
#include "process_stats.h"
#include "scene.h"
#include "screen_watch.h"
#include "truck_pace.h"

namespace {

using probe::Clock;
using std::chrono::duration;

struct Size {
  int width = 0;
  int height = 0;
};

struct Options {
  std::string scene;
  bool bare = false;
  double idleSeconds = 2;
  double motionSeconds = 4;
  std::vector<Size> resizes;
  pid_t serverPid = 0;
  std::string log = "/dev/null";
  std::vector<char*> command;
};

// Past the click's own handling and the motion's first frame.
constexpr double kMotionSettleSeconds = 0.25;
// A page that draws nothing for this long is at rest.
constexpr double kQuietSeconds = 0.5;
// After a resize the truck and the mass glide to their new places over several seconds.
constexpr double kRestTimeoutSeconds = 20;
// The picture whose points stay put when the window is resized: it follows at once.
constexpr const char* kFollowsResizeAtOnce = "desk";

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "bench_probe: " << why << '\n';
  std::exit(2);
}

Size parseSize(const std::string& text) {
  Size size;
  char x = 0;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &size.width, &x, &size.height, &extra) != 3 ||
      x != 'x' || size.width <= 0 || size.height <= 0) {
    fail("not a size WxH: " + text);
  }
  return size;
}

double parseSeconds(const std::string& flag, const std::string& text) {
  try {
    const double seconds = std::stod(text);
    if (seconds > 0) return seconds;
  } catch (const std::exception&) {
  }
  fail(flag + " needs a positive number of seconds, not " + text);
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
    if (flag == "--scene") {
      options.scene = value();
    } else if (flag == "--bare") {
      options.bare = true;
    } else if (flag == "--idle") {
      options.idleSeconds = parseSeconds(flag, value());
    } else if (flag == "--motion") {
      options.motionSeconds = parseSeconds(flag, value());
    } else if (flag == "--resize") {
      options.resizes.push_back(parseSize(value()));
    } else if (flag == "--server-pid") {
      options.serverPid = std::atoi(value().c_str());
      if (options.serverPid <= 0) fail("--server-pid needs a process id");
    } else if (flag == "--log") {
      options.log = value();
    } else {
      fail("unknown option " + flag);
    }
  }
  if (options.scene.empty()) fail("no --scene given");
  if (options.command.empty()) fail("no program given after --");
  options.command.push_back(nullptr);
  return options;
}

// The probe looks at the screen as soon as the server reports a drawing, and holds the server
// right after the first one: on a busy machine it must not wait for a core behind the program
// it measures. Raised where allowed (as root); the program keeps the priority it had.
int raisePriority() {
  errno = 0;
  const int was = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) setpriority(PRIO_PROCESS, 0, was - 10);
  return errno == 0 ? was : 0;
}

pid_t start(const Options& options, int priority) {
  const pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    setpriority(PRIO_PROCESS, 0, priority);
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

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return duration<double, std::milli>(to - from).count();
}

Clock::time_point after(Clock::time_point from, double seconds) {
  return from + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
}

class Measurement {
 public:
  Measurement(const Options& options, const probe::Scene& scene, probe::ScreenWatch& screen)
      : options_(options), scene_(scene), screen_(screen) {
    if (!options_.bare && kMotionSettleSeconds + options_.motionSeconds >= scene_.truckSeconds) {
      fail("--motion must end before the truck's motion does");
    }
  }

  void run() {
    refreshHz_ = screen_.refreshHz();
    const Clock::time_point started = Clock::now();
    screen_.holdServerAfterFirstDrawing();
    pid_ = start(options_, raisePriority());
    waitForFirstPage(started);
    measureIdle();
    for (const Size size : options_.resizes) measureResize(size);
    if (!options_.bare) measureMotion();
    memory_ = probe::residentMemory(pid_);
    glDriver_ = probe::mapsGlDriver(pid_);
    stop();
  }

  void print() const {
    std::printf("first_frame_ms %.2f\n", firstFrameMs_);
    std::printf("first_frame_cpu_ms %.2f\n", firstFrameCpuMs_);
    std::printf("first_frame_complete %d\n", firstFrameComplete_);
    std::printf("idle_cpu_ms_per_s %.3f\n", idleCpu_);
    std::printf("idle_wakeups_per_s %.2f\n", idleWakeups_);
    std::printf("idle_frames %ld\n", idleFrames_);
    for (std::size_t i = 0; i < resizeMs_.size(); ++i) {
      std::printf("resize_%zu_ms %.2f\n", i + 1, resizeMs_[i]);
      std::printf("resize_%zu_cpu_ms %.2f\n", i + 1, resizeCpuMs_[i]);
    }
    if (!options_.bare) {
      std::printf("motion_fps %.2f\n", motionFps_);
      std::printf("motion_drawings_per_s %.2f\n", motionDrawings_);
      std::printf("motion_cpu_ms_per_s %.1f\n", motionCpu_);
      if (options_.serverPid) std::printf("server_cpu_ms_per_s %.1f\n", serverCpu_);
      std::printf("truck_positions_per_s %.2f\n", truck_.positionsPerSecond);
      std::printf("truck_steps_per_s %.2f\n", truckSteps_);
      std::printf("truck_latest_ms %.2f\n", truck_.latestMs);
      std::printf("motion_width %d\n", motionWidth_);
    }
    std::printf("peak_rss_kib %ld\n", memory_.peakKib);
    std::printf("anon_rss_kib %ld\n", memory_.anonKib);
    std::printf("file_rss_kib %ld\n", memory_.fileKib);
    std::printf("gl_driver_loaded %d\n", glDriver_ ? 1 : 0);
    std::printf("refresh_hz %.3f\n", refreshHz_);
  }

 private:
  probe::ProcessSample sample(pid_t pid) {
    const auto taken = probe::sampleProcess(pid);
    if (!taken) fail("the program exited early (see its log " + options_.log + ")");
    return *taken;
  }

  std::optional<probe::ProcessSample> sampleServer() {
    if (!options_.serverPid) return std::nullopt;
    return probe::sampleProcess(options_.serverPid);
  }

  // The truck's left end along its row, in pixels from the window's left, or nothing.
  std::optional<int> truckLeft(const probe::WindowBox& box) {
    const probe::TruckRow& row = scene_.truckRow;
    const int from = static_cast<int>(row.from * box.width);
    const std::vector<std::uint32_t> colours =
        screen_.rowAt(box.x + from, box.y + static_cast<int>(row.y * box.height), box.width - from);
    const auto found = probe::firstDrawn(colours, scene_.background, scene_.drawnDistance);
    if (!found) return std::nullopt;
    return from + *found;
  }

  // What the page must show: at rest, every picture where it rests; just after a resize, the
  // page and the pictures that follow a resize at once, while the truck and the mass glide to
  // their new places over seconds.
  enum class Expect { AtRest, Resized };

  bool pageFinished(const probe::WindowBox& box, Expect expect) {
    const auto colour = [&](probe::Fraction f) {
      return screen_.colourAt(box.x + static_cast<int>(f.x * box.width),
                              box.y + static_cast<int>(f.y * box.height));
    };
    for (const probe::Fraction f : scene_.page) {
      if (!probe::isPage(colour(f), scene_.background)) return false;
    }
    for (const probe::DrawnPoint& point : scene_.drawn) {
      if (expect == Expect::Resized && point.picture != kFollowsResizeAtOnce) continue;
      const std::uint32_t shown = colour(point.at);
      if (options_.bare ? !probe::isPage(shown, scene_.background)
                        : !probe::isDrawn(shown, scene_.background, scene_.drawnDistance)) {
        return false;
      }
    }
    if (expect == Expect::Resized) return true;
    const std::optional<int> truck = truckLeft(box);
    if (options_.bare) return !truck;
    const double rest = scene_.truckRow.rest * box.width;
    return truck && std::abs(*truck - rest) <= std::max(3.0, box.width / 200.0);
  }

  // Checks the screen after drawings counted up to now; when the page is finished, returns
  // when it showed: when the probe learnt of the last drawing, or now if more came while the
  // probe was looking (they may be what finished it).
  std::optional<Clock::time_point> finishedAt(const probe::WindowBox& box, Expect expect) {
    const long drawings = screen_.drawings();
    const Clock::time_point drawn = screen_.lastDrawingAt();
    if (!pageFinished(box, expect)) return std::nullopt;
    screen_.handleQueued();
    return screen_.drawings() == drawings ? drawn : Clock::now();
  }

  void waitForFirstPage(Clock::time_point started) {
    const Clock::time_point deadline = started + std::chrono::seconds(30);
    std::optional<Clock::time_point> finished;
    for (long checked = -1; !finished;) {
      if (Clock::now() > deadline) fail("no finished page on the screen within 30 s");
      screen_.pump(Clock::now() + std::chrono::milliseconds(50));
      if (screen_.serverHeld()) {
        finished = judgeFirstDrawing();
        checked = screen_.drawings();
        continue;
      }
      // Only once the first drawing after the map was judged: looking at the screen before
      // then would keep the probe from holding the server right after that drawing.
      if (!screen_.mappedWindow() || !screen_.firstDrawingCoveredWindow() ||
          screen_.drawings() == checked) {
        continue;
      }
      checked = screen_.drawings();
      finished = finishedAt(*screen_.mappedWindow(), Expect::AtRest);
    }
    firstFrame_ = *finished;
    firstFrameMs_ = millisecondsBetween(started, firstFrame_);
    firstFrameCpuMs_ = duration<double, std::milli>(sample(pid_).cpu).count();
  }

  // The server serves no one else since the first drawing after the window was mapped.
  std::optional<Clock::time_point> judgeFirstDrawing() {
    screen_.syncWhileHeld();
    if (!screen_.mappedWindow()) {
      screen_.releaseServer();
      return std::nullopt;
    }
    const bool alone = screen_.drawings() - screen_.drawingsAtResize() == 1;
    const Clock::time_point drawn = screen_.lastDrawingAt();
    const bool finished = pageFinished(*screen_.mappedWindow(), Expect::AtRest);
    screen_.releaseServer();
    if (!screen_.firstDrawingCoveredWindow().value_or(false)) {
      firstFrameComplete_ = 0;  // part of the window showed something the program never drew
    } else if (alone || !finished) {
      firstFrameComplete_ = finished ? 1 : 0;
    } else {
      firstFrameComplete_ = -1;
    }
    if (!finished) return std::nullopt;
    return drawn;
  }

  void pumpUntil(Clock::time_point until) {
    while (Clock::now() < until) screen_.pump(until);
  }

  void measureIdle() {
    pumpUntil(firstFrame_ + std::chrono::seconds(1));
    const auto from = sample(pid_);
    const long frames = screen_.frames();
    const Clock::time_point begin = Clock::now();
    pumpUntil(after(begin, options_.idleSeconds));
    const auto to = sample(pid_);
    const double seconds = duration<double>(Clock::now() - begin).count();
    idleCpu_ = duration<double, std::milli>(to.cpu - from.cpu).count() / seconds;
    idleWakeups_ = static_cast<double>(to.wakeups - from.wakeups) / seconds;
    idleFrames_ = screen_.frames() - frames;
  }

  void measureResize(Size size) {
    if (!screen_.mappedWindow()) fail("the window was unmapped before a resize");
    if (size.width > screen_.screenWidth() || size.height > screen_.screenHeight()) {
      fail("a " + std::to_string(size.width) + "x" + std::to_string(size.height) +
           " window does not fit on the screen");
    }
    // Where it is if it fits there, else moved as little as it takes to fit: the probe reads
    // what the screen shows.
    probe::WindowBox target = *screen_.mappedWindow();
    target.width = size.width;
    target.height = size.height;
    target.x = std::clamp(target.x, 0, screen_.screenWidth() - size.width);
    target.y = std::clamp(target.y, 0, screen_.screenHeight() - size.height);

    const auto cpuFrom = sample(pid_);
    const Clock::time_point requested = Clock::now();
    screen_.moveResizeWindow(target);
    const Clock::time_point deadline = requested + std::chrono::seconds(10);
    std::optional<Clock::time_point> finished;
    for (long checked = -1; !finished;) {
      if (Clock::now() > deadline) {
        fail("no finished page at " + std::to_string(size.width) + "x" +
             std::to_string(size.height) + " within 10 s of the resize");
      }
      screen_.pump(Clock::now() + std::chrono::milliseconds(50));
      const auto& box = screen_.mappedWindow();
      if (!box || box->width != size.width || box->height != size.height) continue;
      // Until the program has drawn all of the window anew, part of it still shows what was
      // there before the resize: the old page, which looks much like the new one.
      if (!screen_.drawnWholeSinceResize() || screen_.drawings() == checked) continue;
      checked = screen_.drawings();
      finished = finishedAt(*box, Expect::Resized);
    }
    const auto cpuTo = sample(pid_);
    resizeMs_.push_back(millisecondsBetween(requested, *finished));
    resizeCpuMs_.push_back(duration<double, std::milli>(cpuTo.cpu - cpuFrom.cpu).count());
    waitForRest();
  }

  // Until nothing has been drawn for a while: the truck and the mass have reached the places
  // a resize sends them to.
  void waitForRest() {
    const Clock::time_point deadline = after(Clock::now(), kRestTimeoutSeconds);
    for (;;) {
      const long drawings = screen_.drawings();
      pumpUntil(after(Clock::now(), kQuietSeconds));
      if (screen_.drawings() == drawings) return;
      if (Clock::now() > deadline) fail("the page kept changing long after a resize");
    }
  }

  // Reads the truck's place after every drawing until `until`.
  void trackTruck(Clock::time_point until, Clock::time_point clicked,
                  std::vector<probe::TruckSample>& samples) {
    const probe::WindowBox box = *screen_.mappedWindow();
    long checked = screen_.drawings();
    while (Clock::now() < until) {
      screen_.pump(until);
      if (screen_.drawings() == checked) continue;
      checked = screen_.drawings();
      const Clock::time_point drawn = screen_.lastDrawingAt();
      const std::optional<int> left = truckLeft(box);
      screen_.handleQueued();
      // More drawn while the probe looked: the row may show that already, so it counts from
      // now (later, never earlier, than it showed). The next round reads it again.
      const Clock::time_point shown = screen_.drawings() == checked ? drawn : Clock::now();
      if (left) samples.push_back({duration<double>(shown - clicked).count(), *left});
    }
  }

  void measureMotion() {
    if (!screen_.mappedWindow()) fail("the window was unmapped before the motion");
    const probe::WindowBox box = *screen_.mappedWindow();
    const std::optional<int> rest = truckLeft(box);
    if (!rest) fail("no truck along its row before the click");
    const probe::Fraction tap = scene_.truckTap;
    screen_.click(box.x + static_cast<int>(tap.x * box.width),
                  box.y + static_cast<int>(tap.y * box.height));
    const Clock::time_point clicked = Clock::now();
    std::vector<probe::TruckSample> samples;
    trackTruck(after(clicked, kMotionSettleSeconds), clicked, samples);

    const auto from = sample(pid_);
    const auto serverFrom = sampleServer();
    const long frames = screen_.frames();
    const long drawings = screen_.drawings();
    const Clock::time_point begin = Clock::now();
    trackTruck(after(begin, options_.motionSeconds), clicked, samples);
    const auto to = sample(pid_);
    const auto serverTo = sampleServer();
    const Clock::time_point end = Clock::now();
    const double seconds = duration<double>(end - begin).count();

    motionFps_ = static_cast<double>(screen_.frames() - frames) / seconds;
    motionDrawings_ = static_cast<double>(screen_.drawings() - drawings) / seconds;
    motionCpu_ = duration<double, std::milli>(to.cpu - from.cpu).count() / seconds;
    if (serverFrom && serverTo) {
      serverCpu_ = duration<double, std::milli>(serverTo->cpu - serverFrom->cpu).count() / seconds;
    }
    const probe::TruckRow& row = scene_.truckRow;
    truckSteps_ = (row.moved - row.rest) * box.width / scene_.truckSeconds;
    truck_ =
        probe::truckPace(samples, *rest, truckSteps_, duration<double>(begin - clicked).count(),
                         duration<double>(end - clicked).count());
    motionWidth_ = box.width;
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
  const probe::Scene& scene_;
  probe::ScreenWatch& screen_;
  pid_t pid_ = 0;
  Clock::time_point firstFrame_;
  double firstFrameMs_ = 0;
  double firstFrameCpuMs_ = 0;
  int firstFrameComplete_ = 0;
  double idleCpu_ = 0;
  double idleWakeups_ = 0;
  long idleFrames_ = 0;
  std::vector<double> resizeMs_;
  std::vector<double> resizeCpuMs_;
  double motionFps_ = 0;
  double motionDrawings_ = 0;
  double motionCpu_ = 0;
  double serverCpu_ = 0;
  double truckSteps_ = 0;
  probe::TruckPace truck_;
  int motionWidth_ = 0;
  probe::ResidentMemory memory_;
  bool glDriver_ = false;
  double refreshHz_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  try {
    const probe::Scene scene = probe::readScene(options.scene);
    probe::ScreenWatch screen;
    Measurement measurement(options, scene, screen);
    measurement.run();
    measurement.print();
  } catch (const std::exception& error) {
    fail(error.what());
  }
  return 0;
}
