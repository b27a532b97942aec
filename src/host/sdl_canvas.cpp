#include "host/sdl_canvas.h"

#include <SDL_image.h>

#include <filesystem>
#include <system_error>
#include <utility>

namespace host {
namespace {

Uint8 channel(ui::Color color, int shift) {
  return static_cast<Uint8>((color >> shift) & 0xFF);
}

void setDrawColor(SDL_Renderer& renderer, ui::Color color) {
  SDL_SetRenderDrawColor(&renderer, channel(color, 16), channel(color, 8), channel(color, 0),
                         channel(color, 24));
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
  SDL_RenderFillRectF(&renderer_, &device);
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
  pictures_.push_back({asset, std::move(texture)});
  return {static_cast<ui::ImageId>(pictures_.size() - 1), {}};
}

void SdlCanvas::reloadTextures() {
  for (Picture& picture : pictures_) {
    std::string error;
    picture.texture = decode(picture.asset, error);
  }
}

TexturePtr SdlCanvas::decode(const std::string& asset, std::string& error) const {
  const std::string path = assetRoot_ + asset;
  std::error_code status;
  if (!std::filesystem::is_regular_file(path, status)) {
    error = std::filesystem::exists(path, status) ? "not a regular file" : "no such file";
    return nullptr;
  }
  RWopsPtr stream(SDL_RWFromFile(path.c_str(), "rb"));
  if (!stream) {
    error = SDL_GetError();
    return nullptr;
  }
  // The asset folder holds PNG pictures only; anything else is refused rather than guessed at.
  if (!IMG_isPNG(stream.get())) {
    error = "not a PNG file";
    return nullptr;
  }
  SurfacePtr surface(IMG_LoadPNG_RW(stream.get()));
  if (!surface) {
    error = IMG_GetError();
    return nullptr;
  }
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
