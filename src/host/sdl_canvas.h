#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "host/sdl_handles.h"
#include "ui/canvas.h"
#include "ui/images.h"

namespace host {

// Paints logical-pixel drawing calls with an SDL renderer at the full device resolution, and
// decodes the asset folder's PNG pictures into textures of that renderer.
class SdlCanvas final : public ui::Canvas, public ui::ImageLoader {
 public:
  // `assetRoot` is the folder that asset paths are relative to, ending in a separator.
  SdlCanvas(SDL_Renderer& renderer, std::string assetRoot);

  // Device pixels per logical pixel on each axis, for the frames that follow.
  void setScale(double x, double y);
  void clear(ui::Color color);

  void fill(ui::Rect area, ui::Color color) override;
  void drawImage(ui::ImageId image, ui::Rect area) override;
  ui::ImageLoad load(const std::string& asset) override;

  // Textures die with the device on some drivers (Direct3D after a display change); decode
  // them again from their files.
  void reloadTextures();

 private:
  struct Picture {
    std::string asset;
    TexturePtr texture;
  };
  TexturePtr decode(const std::string& asset, std::string& error) const;
  SDL_FRect toDevice(ui::Rect area) const;
  bool coversOutput(const SDL_FRect& device) const;

  SDL_Renderer& renderer_;
  std::string assetRoot_;
  double scaleX_ = 1;
  double scaleY_ = 1;
  std::vector<Picture> pictures_;
};

}  // namespace host
