/*
 * Turns drawing calls in logical pixels into SDL renderer calls, scaled on each axis by the latest
 * setScale(). load() decodes a file into a texture and returns its index in pictures_ as the id
 * that drawImage() looks up. Entries are appended and never removed, so ids stay valid, and
 * reloadTextures() decodes each asset again in its own place.
 */
#include "host/sdl_canvas.h"

#include <algorithm>
#include <utility>

#include "host/picture_file.h"

namespace host {
namespace {

// Shifts 24, 16, 8 and 0 pick alpha, red, green and blue: 0xFF102030 shifted by 16 gives 0x10.
Uint8 channel(ui::Color color, int shift) {
  return static_cast<Uint8>((color >> shift) & 0xFF);
}

void setDrawColor(SDL_Renderer& renderer, ui::Color color) {
  SDL_SetRenderDrawColor(&renderer, channel(color, 16), channel(color, 8), channel(color, 0),
                         channel(color, 24));
}

// SDL's software renderer reads past the far edge of a texture one pixel wide or high when it
// stretches it linearly; the picture doubled along that side draws the same without it.
SurfacePtr withoutSinglePixelSides(SurfacePtr surface) {
  if (surface->w > 1 && surface->h > 1) return surface;
  SurfacePtr argb(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  // Only a side of 1 grows: 1x40 becomes 2x40.
  SurfacePtr doubled(SDL_CreateRGBSurfaceWithFormat(
      0, std::max(surface->w, 2), std::max(surface->h, 2), 32, SDL_PIXELFORMAT_ARGB8888));
  // From here on a failure gives back the picture as it came, so it is still drawn.
  if (!argb || !doubled) return surface;
  // Copies alpha and colour unchanged; blending onto the new, empty surface would darken
  // translucent pixels.
  SDL_SetSurfaceBlendMode(argb.get(), SDL_BLENDMODE_NONE);
  if (SDL_BlitScaled(argb.get(), nullptr, doubled.get(), nullptr) != 0) return surface;
  return doubled;
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer& renderer, std::string assetRoot)
    : renderer_(renderer), assetRoot_(std::move(assetRoot)) {}

void SdlCanvas::setScale(double x, double y) {
  scaleX_ = x;
  scaleY_ = y;
}

void SdlCanvas::clear(ui::Color color) {
  setDrawColor(renderer_, color);
  SDL_RenderClear(&renderer_);
}

SDL_FRect SdlCanvas::toDevice(ui::Rect area) const {
  return {static_cast<float>(area.left * scaleX_), static_cast<float>(area.top * scaleY_),
          static_cast<float>(area.width * scaleX_), static_cast<float>(area.height * scaleY_)};
}

void SdlCanvas::fill(ui::Rect area, ui::Color color) {
  setDrawColor(renderer_, color);
  const SDL_FRect device = toDevice(area);
  // A page's background covers the whole target: clearing it is one cheap pass where a
  // rectangle costs a shaded one (on a software rasterizer, a quarter of a frame's drawing).
  if (channel(color, 24) == 0xFF && coversOutput(device)) {
    // Clearing replaces pixels without blending, so only a colour with alpha 0xFF may take this
    // way.
    SDL_RenderClear(&renderer_);
    return;
  }
  SDL_RenderFillRectF(&renderer_, &device);
}

bool SdlCanvas::coversOutput(const SDL_FRect& device) const {
  int width = 0;
  int height = 0;
  // An unknown output size counts as not covered, and fill() then draws the rectangle.
  if (SDL_GetRendererOutputSize(&renderer_, &width, &height) != 0) return false;
  // At scale 1.5 an 800x600 area at the origin becomes 1200x900: it covers a 1200x900 output, but
  // not one 1201 wide.
  return device.x <= 0 && device.y <= 0 && device.x + device.w >= static_cast<float>(width) &&
         device.y + device.h >= static_cast<float>(height);
}

void SdlCanvas::drawImage(ui::ImageId image, ui::Rect area) {
  if (image >= pictures_.size() || !pictures_[image].texture) return;
  const SDL_FRect device = toDevice(area);
  SDL_RenderCopyF(&renderer_, pictures_[image].texture.get(), nullptr, &device);
}

ui::ImageLoad SdlCanvas::load(const std::string& asset) {
  std::string error;
  TexturePtr texture = decode(asset, error);
  if (!texture) return {std::nullopt, error};
  // Added only after a successful decode, so a failed load uses up no id.
  pictures_.push_back({asset, std::move(texture)});
  return {static_cast<ui::ImageId>(pictures_.size() - 1), {}};
}

void SdlCanvas::reloadTextures() {
  for (Picture& picture : pictures_) {
    std::string error;
    // A failed decode leaves a null texture in the entry: later ids do not shift, and drawImage()
    // skips this one.
    picture.texture = decode(picture.asset, error);
  }
}

TexturePtr SdlCanvas::decode(const std::string& asset, std::string& error) const {
  DecodedPicture picture = readPictureFile(assetRoot_ + asset);
  if (!picture.surface) {
    error = std::move(picture.error);
    return nullptr;
  }
  const SurfacePtr surface = withoutSinglePixelSides(std::move(picture.surface));
  TexturePtr texture(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
  if (!texture) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace host
