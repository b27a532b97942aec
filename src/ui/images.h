#pragma once

#include <map>
#include <optional>
#include <string>

#include "ui/canvas.h"
#include "ui/reports.h"

namespace ui {

struct ImageLoad {
  std::optional<ImageId> image;  // empty when the picture could not be loaded
  std::string error;             // why, when it could not
};

// Decodes pictures of the asset folder; the host provides it.
class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  virtual ImageLoad load(const std::string& asset) = 0;
};

// Asks the loader for each asset once and remembers the answer, so a picture is decoded once
// and a broken one is reported once (on `reports`) and then simply left out.
class ImageCache {
 public:
  ImageCache(ImageLoader& loader, Reports& reports) : loader_(loader), reports_(reports) {}
  std::optional<ImageId> get(const std::string& asset);

 private:
  ImageLoader& loader_;
  Reports& reports_;
  std::map<std::string, std::optional<ImageId>, std::less<>> known_;
};

}  // namespace ui
