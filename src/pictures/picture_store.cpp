#include "pictures/picture_store.h"

#include <algorithm>

#include "pictures/picture_variants.h"
#include "raster/resample.h"

namespace pictures {

PictureStore::PictureStore(PictureSource& source, raster::ChannelOrder order, ui::Reports& reports)
    : source_(source), order_(order), reports_(reports) {}

void PictureStore::tellFallback(Picture& picture) {
  if (picture.untoldVariant.empty()) return;
  reports_.line("picture " + picture.untoldVariant + ": " + picture.untoldWhy + "; drawn from " +
                variantPath(picture.asset, picture.scale) + " instead");
  picture.untoldVariant.clear();
}

PictureStore::Outcome PictureStore::decodeFirstOf(Picture& picture,
                                                  const std::vector<int>& scales) {
  for (int scale : scales) {
    if (scale == picture.scale && !picture.source.empty()) {
      picture.awaited = 0;
      tellFallback(picture);
      return Outcome::Decoded;
    }
    if (std::find(picture.failed.begin(), picture.failed.end(), scale) != picture.failed.end()) {
      continue;
    }
    DecodedPicture decoded = source_.decode(variantPath(picture.asset, scale), order_);
    if (decoded.pending) {
      // Not the next one instead: that would have the source fetch every variant at once.
      picture.awaited = scale;
      return Outcome::Awaited;
    }
    if (!decoded.sprite.empty()) {
      picture.scale = scale;
      picture.source = std::move(decoded.sprite);
      picture.awaited = 0;
      tellFallback(picture);
      return Outcome::Decoded;
    }
    picture.failed.push_back(scale);
    if (scale == scales.front()) {
      picture.untoldVariant = variantPath(picture.asset, scale);
      picture.untoldWhy = std::move(decoded.error);
    }
  }
  picture.awaited = 0;
  return Outcome::Failed;
}

ui::ImageLoad PictureStore::load(const std::string& asset) {
  Picture picture;
  picture.asset = asset;
  if (decodeFirstOf(picture, variantsToTry(variantForRatio(pixelRatio_))) == Outcome::Failed) {
    return {std::nullopt, picture.untoldWhy};
  }
  pictures_.push_back(std::move(picture));
  return {static_cast<ui::ImageId>(pictures_.size() - 1), {}};
}

const raster::Sprite* PictureStore::spriteFor(ui::ImageId image, ui::PixelSize size) {
  if (image >= pictures_.size()) return nullptr;
  Picture& picture = pictures_[image];
  const bool sized = picture.sprite.size() == size && !picture.sprite.empty();
  if (sized && !picture.awaited) return &picture.sprite;
  const bool held = !picture.source.empty();
  // Failed whole, after a wait: told once, then simply left out.
  if (!held && !picture.awaited) return nullptr;

  const int wanted = held ? variantFor(size, {picture.source.size().width / picture.scale,
                                              picture.source.size().height / picture.scale})
                          : variantForRatio(pixelRatio_);
  // The variant that fits, else the next best; decodeFirstOf stops at the one in hand, as good
  // as any after it.
  const int heldScale = picture.scale;
  if (decodeFirstOf(picture, variantsToTry(wanted)) == Outcome::Failed && !held) {
    reports_.line("cannot load picture " + picture.asset + ": " + picture.untoldWhy);
    return nullptr;
  }
  if (picture.source.empty()) return nullptr;
  if (sized && held && picture.scale == heldScale) return &picture.sprite;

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
