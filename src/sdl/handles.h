/*
 * Pairs each kind of SDL object with the call that releases it, so that a unique_ptr of the
 * matching alias gives it back when it goes out of scope. The deleters hold no state, and
 * unique_ptr does not call them for a null pointer.
 */
#pragma once

#include <SDL.h>

#include <memory>

// Owning handles for SDL objects: each frees its object with the matching SDL call.

namespace sdl {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  // SDL frees a renderer's textures along with it, so texture handles must be let go before their
  // renderer's handle.
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct RWopsDeleter {
  void operator()(SDL_RWops* stream) const { SDL_RWclose(stream); }
};
struct SdlMemoryDeleter {
  // Memory that SDL allocates, such as the strings it returns, must go back through SDL's own
  // allocator and not through delete.
  void operator()(void* memory) const { SDL_free(memory); }
};

using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using RWopsPtr = std::unique_ptr<SDL_RWops, RWopsDeleter>;
using SdlStringPtr = std::unique_ptr<char, SdlMemoryDeleter>;

}  // namespace sdl
