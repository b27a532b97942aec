#pragma once

#include <iosfwd>

#include "host/session.h"
#include "pictures/picture_file.h"
#include "ui/reports.h"

// SDL's types pass through here by reference only.
struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

namespace host {

namespace detail {
// The program's picture files, made before the Session that reads them (a base constructed
// ahead of it), and the stream its reports go to.
struct ProgramFiles {
  explicit ProgramFiles(std::ostream& stream);
  pictures::PictureFiles pictureFiles;
  ui::StreamReports streamReports;
};
}  // namespace detail

// An SDL window's page: a Session fed with SDL's events and the window's metrics, its pictures
// read from the asset folder beside the program (desktop_host.cpp).
class WindowSession : private detail::ProgramFiles, public Session {
 public:
  WindowSession(SDL_Window& window, WindowPixels& pixels, raster::ChannelOrder order,
                ui::Shell shell, std::ostream& reports);

  // Input and quit requests, as they come out of the queue.
  void handle(const SDL_Event& event);
  // A change of the window itself (its size, being shown, uncovered or minimised); called as
  // soon as SDL sees it, which may be before it reaches the queue.
  void windowChanged(const SDL_WindowEvent& event);

  // SDL's window units per logical pixel: what turns the items' boxes into the window's.
  double windowScale() const { return scale_; }

  bool quitRequested() const { return quit_; }

 private:
  void readMetrics();

  SDL_Window& window_;
  WindowPixels& pixels_;
  double scale_ = 1;
  bool quit_ = false;
};

}  // namespace host
