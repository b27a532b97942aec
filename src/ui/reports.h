#pragma once

#include <ostream>
#include <string_view>

namespace ui {

// Where failures the program lives through are told, a line at a time (without its line end):
// the error stream on the desktop, the console in the browser. Not a stream itself, so that the
// browser build carries no stream library.
class Reports {
 public:
  virtual void line(std::string_view text) = 0;

 protected:
  ~Reports() = default;
};

// Reports written to a stream, each line ended. Only what uses it pulls in the stream's code.
class StreamReports final : public Reports {
 public:
  explicit StreamReports(std::ostream& stream) : stream_(stream) {}
  void line(std::string_view text) override { stream_ << text << '\n'; }

 private:
  std::ostream& stream_;
};

}  // namespace ui
