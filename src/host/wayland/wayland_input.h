#pragma once

#include <wayland-cursor.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "host/key_actions.h"
#include "host/wayland/wayland_globals.h"
#include "ui/taps.h"
#include "ui/values/geometry.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace host {

// The seat's pointer, touch and keyboard as far as they reach the program's surface, and the
// pointer's image there (from the user's cursor theme, through wayland-cursor). Positions are
// surface-local logical pixels. A seat that comes without some of them, or none at all, simply
// sends nothing.
class WaylandInput {
 public:
  enum class Touch { Down, Move, Up, Cancel };
  // The pointer's image: the arrow, or the arrows of resizing by an edge (title_bar.h's bits).
  struct CursorShape {
    std::uint32_t edges = 0;
    friend bool operator==(const CursorShape&, const CursorShape&) = default;
  };

  class Listener {
   public:
    // The pointer moved over the surface (or entered it); nothing when it left.
    virtual void pointerAt(std::optional<ui::Point> at) = 0;
    virtual void pointerButton(std::uint32_t serial, ui::Button button, bool pressed) = 0;
    // `finger` as the compositor numbers it; Cancel ends every finger (finger 0, at 0,0).
    virtual void touched(Touch kind, std::int32_t finger, ui::Point at, std::uint32_t serial) = 0;
    virtual void keyPressed(const KeyPress& press) = 0;

   protected:
    ~Listener() = default;
  };

  WaylandInput(WaylandGlobals& globals, wl_surface& surface, Listener& listener);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  // Shows `shape` (at `scale` device pixels per logical pixel), or hides the pointer over the
  // surface; nothing happens while the pointer is elsewhere.
  void showCursor(CursorShape shape, int scale);
  void hideCursor();

 private:
  void seatChanged();
  void setCursor();
  static void pointerEnter(void* self, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                           wl_fixed_t x, wl_fixed_t y);
  static void pointerLeave(void* self, wl_pointer*, std::uint32_t serial, wl_surface* surface);
  static void pointerMotion(void* self, wl_pointer*, std::uint32_t time, wl_fixed_t x,
                            wl_fixed_t y);
  static void pointerButtonEvent(void* self, wl_pointer*, std::uint32_t serial, std::uint32_t time,
                                 std::uint32_t button, std::uint32_t state);
  static void touchDown(void* self, wl_touch*, std::uint32_t serial, std::uint32_t time,
                        wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y);
  static void touchUp(void* self, wl_touch*, std::uint32_t serial, std::uint32_t time,
                      std::int32_t id);
  static void touchMotion(void* self, wl_touch*, std::uint32_t time, std::int32_t id, wl_fixed_t x,
                          wl_fixed_t y);
  static void touchCancel(void* self, wl_touch*);
  static void keymap(void* self, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                     std::uint32_t size);
  static void key(void* self, wl_keyboard*, std::uint32_t serial, std::uint32_t time,
                  std::uint32_t key, std::uint32_t state);
  static void modifiers(void* self, wl_keyboard*, std::uint32_t serial, std::uint32_t depressed,
                        std::uint32_t latched, std::uint32_t locked, std::uint32_t group);

  WaylandGlobals& globals_;
  wl_surface& surface_;
  Listener& listener_;
  wl::PointerPtr pointer_;
  wl::TouchPtr touch_;
  wl::KeyboardPtr keyboard_;
  xkb_context* xkb_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;

  // The pointer's image.
  wl::SurfacePtr cursorSurface_;
  wl_cursor_theme* theme_ = nullptr;
  int themeScale_ = 0;
  std::optional<std::uint32_t> enterSerial_;  // while the pointer is over the surface
  CursorShape shape_;
  int scale_ = 1;
  bool cursorHidden_ = false;
};

}  // namespace host
