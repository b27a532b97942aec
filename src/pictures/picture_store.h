#pragma once

#include <string>
#include <vector>

#include "pictures/picture_source.h"
#include "raster/pixel_canvas.h"
#include "raster/sprite.h"
#include "ui/images.h"
#include "ui/reports.h"

namespace pictures {

// The home of the pictures: takes each from its source in its resolution variants
// (picture_variants.h), the one that fits how large it is drawn, falls back to another variant
// when one is missing or broken, and keeps it scaled to the size it is drawn at. A variant the
// source is still waiting for is asked for again at the next drawing; until then the picture is
// drawn from the variant in hand, or not at all.
class PictureStore final : public ui::ImageLoader, public raster::SpriteSource {
 public:
  // Pixels come out in `order`. A variant that fails while another serves is reported on
  // `reports`, once, in one line; so is a picture found to fail whole only after load() (its
  // source was still waiting for it then). One that fails whole at once is reported by the
  // caller of load().
  PictureStore(PictureSource& source, raster::ChannelOrder order, ui::Reports& reports);

  // Device pixels per logical pixel: chooses the variant that a first load decodes.
  void setPixelRatio(double pixelRatio) { pixelRatio_ = pixelRatio; }

  ui::ImageLoad load(const std::string& asset) override;
  const raster::Sprite* spriteFor(ui::ImageId image, ui::PixelSize size) override;

 private:
  struct Picture {
    std::string asset;
    int scale = 1;          // the variant `source` was decoded from
    raster::Sprite source;  // as decoded; empty until one variant is
    std::vector<int> failed;
    int awaited = 0;  // a variant the source is still waiting for, preferred to `source`
    // The variant first asked for and why it failed, until another serves or none does.
    std::string untoldVariant;
    std::string untoldWhy;
    raster::Sprite sprite;  // `source` at the size last drawn
    raster::Sprite spare;   // memory of an earlier scaled copy, kept to scale into again
  };
  enum class Outcome { Decoded, Awaited, Failed };

  // Makes `picture` hold the first of `scales` that decodes and has not failed before, unless
  // the source is still waiting for one before it. Tells why the first of them failed when
  // another one serves.
  Outcome decodeFirstOf(Picture& picture, const std::vector<int>& scales);
  // Says that `picture` is drawn from another variant than the one first asked for, if it is.
  void tellFallback(Picture& picture);

  PictureSource& source_;
  raster::ChannelOrder order_;
  ui::Reports& reports_;
  double pixelRatio_ = 1;
  std::vector<Picture> pictures_;
};

}  // namespace pictures
