#include "pictures/picture_store.h"

#include <algorithm>
#include <ostream>

#include "pictures/picture_file.h"
#include "pictures/picture_variants.h"
#include "raster/resample.h"

namespace pictures {

PictureStore::PictureStore(std::string assetRoot, raster::ChannelOrder order, std::ostream& reports)
    : assetRoot_(std::move(assetRoot)), order_(order), reports_(reports) {}

raster::Sprite PictureStore::decode(const std::string& asset, int scale, std::string& why) const {
  DecodedPicture decoded = readPictureFile(assetRoot_ + variantPath(asset, scale), order_);
  if (decoded.sprite.empty()) why = decoded.error;
  return std::move(decoded.sprite);
}

bool PictureStore::decodeFirstOf(Picture& picture, const std::vector<int>& scales,
                                 std::string& why) const {
  for (int scale : scales) {
    if (scale == picture.scale && !picture.source.empty()) return true;
    if (std::find(picture.failed.begin(), picture.failed.end(), scale) != picture.failed.end()) {
      continue;
    }
    std::string reason;
    raster::Sprite decoded = decode(picture.asset, scale, reason);
    if (!decoded.empty()) {
      picture.scale = scale;
      picture.source = std::move(decoded);
      return true;
    }
    picture.failed.push_back(scale);
    if (scale == scales.front()) why = reason;
  }
  return false;
}

ui::ImageLoad PictureStore::load(const std::string& asset) {
  Picture picture;
  picture.asset = asset;
  const std::vector<int> scales = variantsToTry(variantForRatio(pixelRatio_));
  std::string why;
  if (!decodeFirstOf(picture, scales, why)) return {std::nullopt, why};
  if (!why.empty()) {
    reports_ << "picture " << variantPath(asset, scales.front()) << ": " << why << "; drawn from "
             << variantPath(asset, picture.scale) << " instead\n";
  }
  pictures_.push_back(std::move(picture));
  return {static_cast<ui::ImageId>(pictures_.size() - 1), {}};
}

const raster::Sprite* PictureStore::spriteFor(ui::ImageId image, ui::PixelSize size) {
  if (image >= pictures_.size()) return nullptr;
  Picture& picture = pictures_[image];
  if (picture.sprite.size() == size && !picture.sprite.empty()) return &picture.sprite;

  const ui::PixelSize oneX{picture.source.size().width / picture.scale,
                           picture.source.size().height / picture.scale};
  const int wanted = variantFor(size, oneX);
  // The variant that fits, else the next best; the one in hand is as good as any after it.
  std::vector<int> scales = variantsToTry(wanted);
  scales.erase(std::find(scales.begin(), scales.end(), picture.scale), scales.end());
  scales.push_back(picture.scale);
  std::string why;
  decodeFirstOf(picture, scales, why);
  if (!why.empty()) {
    reports_ << "picture " << variantPath(picture.asset, wanted) << ": " << why << "; drawn from "
             << variantPath(picture.asset, picture.scale) << " instead\n";
  }

  // The memory of the last scaled copy is used again, or kept for later while the source is
  // drawn at its own size (and is no copy).
  raster::Sprite previous = std::move(picture.sprite);
  const bool resized = !previous.empty();
  if (previous.shared()) previous = std::move(picture.spare);
  if (size == picture.source.size()) {
    picture.spare = std::move(previous);
    // After a resize to the source's own size (a window made large), the next resize scales:
    // memory for that is made ready now, while this one is being drawn anyway.
    if (resized && picture.spare.empty()) {
      picture.spare = raster::Sprite::room(picture.source.storedPixels() * 5 / 4,
                                           picture.source.storedRuns() * 5 / 4);
    }
    picture.sprite = picture.source;
  } else {
    picture.sprite = raster::resample(picture.source, size, std::move(previous));
  }
  return &picture.sprite;
}

}  // namespace pictures
