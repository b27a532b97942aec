#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ui/canvas.h"
#include "ui/images.h"
#include "ui/reports.h"
#include "ui/shell.h"

namespace ui {

// How a test failure shows a box: WIDTHxHEIGHT+LEFT+TOP.
inline void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << r.width << "x" << r.height << "+" << r.left << "+" << r.top;
}

}  // namespace ui

namespace testing_support {

// What the program reported, a line each, as its error stream would show it.
class ReportLog final : public ui::Reports {
 public:
  void line(std::string_view text) override {
    text_.append(text);
    text_ += '\n';
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

// Remembers every drawing call of a frame, in order.
class RecordingCanvas final : public ui::Canvas {
 public:
  struct Fill {
    ui::PixelRect area;
    ui::Color color;
  };
  struct Image {
    ui::ImageId image;
    ui::PixelRect box;
    ui::PixelRect clip;
  };

  void fill(ui::PixelRect area, ui::Color color) override { fills.push_back({area, color}); }
  void drawImage(ui::ImageId image, ui::PixelRect box, ui::PixelRect clip) override {
    images.push_back({image, box, clip});
  }
  void reset() {
    fills.clear();
    images.clear();
  }

  std::vector<Fill> fills;
  std::vector<Image> images;
};

// Hands out a new id per asset, except for the assets it is told are broken.
class FakeImageLoader final : public ui::ImageLoader {
 public:
  ui::ImageLoad load(const std::string& asset) override {
    ++loads[asset];
    if (broken.count(asset)) return {std::nullopt, "no such file"};
    const auto id = static_cast<ui::ImageId>(ids.size());
    ids[asset] = id;
    return {id, {}};
  }

  std::set<std::string> broken;
  std::map<std::string, ui::ImageId> ids;
  std::map<std::string, int> loads;
};

// A shell whose home page is a new `Page`; `page` points at it once the tree has made it.
template <class Page>
ui::Shell shellOf(Page*& page) {
  ui::Shell shell;
  shell.home = [&page] {
    auto made = std::make_unique<Page>();
    page = made.get();
    return made;
  };
  return shell;
}

}  // namespace testing_support
