/*
 * Loads pictures kept as variants at several scales and hands out sprites resampled to the size
 * asked for. load picks a first variant from pixelRatio_ and returns the picture's index as its
 * id; spriteFor may later swap in a better-fitting variant, then resamples and keeps the result.
 * Both decode through decodeFirstOf, and scales that failed are remembered per picture so that
 * they are not tried again.
 */
#include "host/picture_store.h"

#include <algorithm>
#include <ostream>

#include "host/picture_file.h"
#include "host/picture_variants.h"
#include "host/surface_bitmap.h"
#include "raster/resample.h"

namespace host {

PictureStore::PictureStore(std::string assetRoot, raster::ChannelOrder order, std::ostream& reports)
    : assetRoot_(std::move(assetRoot)), order_(order), reports_(reports) {}

// `why` comes in empty and keeps the first failure. A success after a failure reports and clears
// it; if nothing decodes, it is left for the caller.
bool PictureStore::decodeFirstOf(Picture& picture, const std::vector<int>& order,
                                 std::string& why) {
  for (int scale : order) {
    if (std::find(picture.failed.begin(), picture.failed.end(), scale) != picture.failed.end()) {
      continue;
    }
    DecodedPicture decoded = readPictureFile(assetRoot_ + variantPath(picture.asset, scale));
    raster::Bitmap bitmap = toBitmap(std::move(decoded.surface), order_);
    if (!bitmap.empty()) {
      if (!why.empty()) {
        reports_ << "picture " << variantPath(picture.asset, order.front()) << ": " << why
                 << "; drawn from " << variantPath(picture.asset, scale) << " instead\n";
        why.clear();
      }
      // Scale and source must change together, since spriteFor divides the source's size by the
      // scale: 400 x 200 at scale 2 is 200 x 100 at 1x.
      picture.scale = scale;
      picture.source = std::move(bitmap);
      return true;
    }
    picture.failed.push_back(scale);
    if (why.empty()) why = decoded.error.empty() ? "cannot convert its pixels" : decoded.error;
  }
  return false;
}

ui::ImageLoad PictureStore::load(const std::string& asset) {
  Picture picture{asset, 1, {}, {}, {}};
  std::string why;
  if (!decodeFirstOf(picture, variantsToTry(variantForRatio(pixelRatio_)), why)) {
    return {std::nullopt, why};
  }
  pictures_.push_back(std::move(picture));
  return {static_cast<ui::ImageId>(pictures_.size() - 1), {}};
}

const raster::Sprite* PictureStore::spriteFor(ui::ImageId image, ui::PixelSize size) {
  if (image >= pictures_.size()) return nullptr;
  Picture& picture = pictures_[image];
  if (picture.sprite.size() == size && !picture.sprite.bitmap().empty()) return &picture.sprite;
  const ui::PixelSize oneX{picture.source.width() / picture.scale,
                           picture.source.height() / picture.scale};
  const int wanted = variantFor(size, oneX);
  // The variant that fits, else the next best (variantsToTry); the one in hand is as good as
  // any that follows it there.
  std::string why;
  for (int scale : variantsToTry(wanted)) {
    // Were the order 3, 2, 1 with 2 in hand, only 3 would be tried.
    if (scale == picture.scale) break;
    if (std::find(picture.failed.begin(), picture.failed.end(), scale) != picture.failed.end()) {
      continue;
    }
    // Decoded into a scratch picture, so a failure leaves the current source in place; the
    // scratch's own failed list is dropped, so the scale is recorded again below.
    Picture other{picture.asset, scale, {}, {}, {}};
    std::string reason;
    if (decodeFirstOf(other, {scale}, reason)) {
      picture.scale = scale;
      picture.source = std::move(other.source);
      break;
    }
    picture.failed.push_back(scale);
    // Only the wanted variant's failure is reported, and just once, as its scale is skipped from
    // then on.
    if (scale == wanted) why = reason;
  }
  if (!why.empty()) {
    reports_ << "picture " << variantPath(picture.asset, wanted) << ": " << why << "; drawn from "
             << variantPath(picture.asset, picture.scale) << " instead\n";
  }
  // Resampled from the source, not from the old sprite, so repeated resizing does not add up
  // losses. The pointer returned leads to this sprite, which a later call with another size
  // replaces.
  picture.sprite = raster::Sprite(raster::resample(picture.source, size));
  return &picture.sprite;
}

}  // namespace host
