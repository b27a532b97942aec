/*
 * Looks an asset up before loading it, and stores failures as empty entries so that they are
 * neither retried nor reported again.
 */
#include "ui/images.h"

namespace ui {

std::optional<ImageId> ImageCache::get(const std::string& asset) {
  if (const auto found = known_.find(asset); found != known_.end()) return found->second;
  ImageLoad load = loader_.load(asset);
  if (!load.image) {
    reports_.line("cannot load picture " + asset + ": " +
                  (load.error.empty() ? "unknown error" : load.error));
  }
  known_.emplace(asset, load.image);
  return load.image;
}

}  // namespace ui
