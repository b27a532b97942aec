#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "raster/pixel_canvas.h"
#include "raster/sprite.h"
#include "ui/images.h"

namespace pictures {

// The home of the pictures: finds each in the asset folder in its resolution variants
// (picture_variants.h), decodes the one that fits how large it is drawn, falls back to another
// variant when one is missing or broken, and keeps it scaled to the size it is drawn at.
class PictureStore final : public ui::ImageLoader, public raster::SpriteSource {
 public:
  // `assetRoot` is the folder that asset paths are relative to, ending in a separator; pixels
  // come out in `order`. A variant that fails while another serves is reported on `reports`,
  // once, in one line; a picture that fails whole is reported by the caller of load().
  PictureStore(std::string assetRoot, raster::ChannelOrder order, std::ostream& reports);

  // Device pixels per logical pixel: chooses the variant that a first load decodes.
  void setPixelRatio(double pixelRatio) { pixelRatio_ = pixelRatio; }

  ui::ImageLoad load(const std::string& asset) override;
  const raster::Sprite* spriteFor(ui::ImageId image, ui::PixelSize size) override;

 private:
  struct Picture {
    std::string asset;
    int scale = 1;          // the variant `source` was decoded from
    raster::Sprite source;  // as decoded
    std::vector<int> failed;
    raster::Sprite sprite;  // `source` at the size last drawn
    raster::Sprite spare;   // memory of an earlier scaled copy, kept to scale into again
  };

  // Decodes `asset`'s variant at `scale`; empty, with why, when it cannot.
  raster::Sprite decode(const std::string& asset, int scale, std::string& why) const;
  // Makes `picture` hold the first of `scales` that decodes and has not failed before; false
  // when none does. Says why the first of them failed, if it did.
  bool decodeFirstOf(Picture& picture, const std::vector<int>& scales, std::string& why) const;

  std::string assetRoot_;
  raster::ChannelOrder order_;
  std::ostream& reports_;
  double pixelRatio_ = 1;
  std::vector<Picture> pictures_;
};

}  // namespace pictures
