#include "host/wayland/wayland_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <string>

#include "host/wayland/title_bar.h"
#include "host/wayland/xkb_keys.h"

namespace host {
namespace {

ui::Point pointOf(wl_fixed_t x, wl_fixed_t y) {
  return {wl_fixed_to_double(x), wl_fixed_to_double(y)};
}

// The cursor theme's names for each shape, as X cursor themes name them.
const char* cursorName(WaylandInput::CursorShape shape) {
  switch (shape.edges) {
    case kEdgeTop:
      return "top_side";
    case kEdgeBottom:
      return "bottom_side";
    case kEdgeLeft:
      return "left_side";
    case kEdgeRight:
      return "right_side";
    case kEdgeTop | kEdgeLeft:
      return "top_left_corner";
    case kEdgeTop | kEdgeRight:
      return "top_right_corner";
    case kEdgeBottom | kEdgeLeft:
      return "bottom_left_corner";
    case kEdgeBottom | kEdgeRight:
      return "bottom_right_corner";
    default:
      return "left_ptr";
  }
}

// The theme's size in logical pixels, as the desktop sets it for X and Wayland programs alike.
int cursorSize() {
  const char* size = std::getenv("XCURSOR_SIZE");
  const int parsed = size ? std::atoi(size) : 0;
  return parsed > 0 && parsed <= 256 ? parsed : 24;
}

}  // namespace

WaylandInput::WaylandInput(WaylandGlobals& globals, wl_surface& surface, Listener& listener)
    : globals_(globals), surface_(surface), listener_(listener) {
  globals_.onSeatChanged([this] { seatChanged(); });
  seatChanged();
}

WaylandInput::~WaylandInput() {
  globals_.onSeatChanged(nullptr);
  pointer_.reset();
  touch_.reset();
  keyboard_.reset();
  cursorSurface_.reset();
  if (theme_) wl_cursor_theme_destroy(theme_);
  if (state_) xkb_state_unref(state_);
  if (keymap_) xkb_keymap_unref(keymap_);
  if (xkb_) xkb_context_unref(xkb_);
}

void WaylandInput::seatChanged() {
  wl_seat* seat = globals_.seat();
  const std::uint32_t has = globals_.seatCapabilities();
  if (!seat) return;
  if ((has & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
    static constexpr wl_pointer_listener kListener = {
        .enter = pointerEnter,
        .leave = pointerLeave,
        .motion = pointerMotion,
        .button = pointerButtonEvent,
        .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
        .frame = [](void*, wl_pointer*) {},
        .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
        .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
        .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
        .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {}};
    pointer_.reset(wl_seat_get_pointer(seat));
    wl_pointer_add_listener(pointer_.get(), &kListener, this);
  } else if (!(has & WL_SEAT_CAPABILITY_POINTER)) {
    pointer_.reset();
    enterSerial_.reset();
  }
  if ((has & WL_SEAT_CAPABILITY_TOUCH) && !touch_) {
    static constexpr wl_touch_listener kListener = {
        .down = touchDown,
        .up = touchUp,
        .motion = touchMotion,
        .frame = [](void*, wl_touch*) {},
        .cancel = touchCancel,
        .shape = [](void*, wl_touch*, std::int32_t, wl_fixed_t, wl_fixed_t) {},
        .orientation = [](void*, wl_touch*, std::int32_t, wl_fixed_t) {}};
    touch_.reset(wl_seat_get_touch(seat));
    wl_touch_add_listener(touch_.get(), &kListener, this);
  } else if (!(has & WL_SEAT_CAPABILITY_TOUCH)) {
    touch_.reset();
  }
  if ((has & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
    static constexpr wl_keyboard_listener kListener = {
        .keymap = keymap,
        .enter = [](void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {},
        .leave = [](void*, wl_keyboard*, std::uint32_t, wl_surface*) {},
        .key = key,
        .modifiers = modifiers,
        .repeat_info = [](void*, wl_keyboard*, std::int32_t, std::int32_t) {}};
    keyboard_.reset(wl_seat_get_keyboard(seat));
    wl_keyboard_add_listener(keyboard_.get(), &kListener, this);
  } else if (!(has & WL_SEAT_CAPABILITY_KEYBOARD)) {
    keyboard_.reset();
  }
}

void WaylandInput::showCursor(CursorShape shape, int scale) {
  if (!cursorHidden_ && shape == shape_ && scale == scale_) return;
  cursorHidden_ = false;
  shape_ = shape;
  scale_ = scale;
  setCursor();
}

void WaylandInput::hideCursor() {
  if (cursorHidden_) return;
  cursorHidden_ = true;
  setCursor();
}

void WaylandInput::setCursor() {
  if (!pointer_ || !enterSerial_) return;
  if (cursorHidden_) {
    wl_pointer_set_cursor(pointer_.get(), *enterSerial_, nullptr, 0, 0);
    return;
  }
  // The theme at the device size, loaded once a scale is first shown.
  if (!theme_ || themeScale_ != scale_) {
    if (theme_) wl_cursor_theme_destroy(theme_);
    theme_ =
        wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), cursorSize() * scale_, &globals_.shm());
    themeScale_ = scale_;
  }
  if (!theme_) return;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(theme_, cursorName(shape_));
  if (!cursor) cursor = wl_cursor_theme_get_cursor(theme_, "left_ptr");
  if (!cursor || cursor->image_count == 0) return;
  wl_cursor_image* image = cursor->images[0];
  wl_buffer* buffer = wl_cursor_image_get_buffer(image);
  if (!buffer) return;
  if (!cursorSurface_) cursorSurface_.reset(wl_compositor_create_surface(&globals_.compositor()));
  wl_surface_set_buffer_scale(cursorSurface_.get(), scale_);
  wl_surface_attach(cursorSurface_.get(), buffer, 0, 0);
  wl_surface_damage_buffer(cursorSurface_.get(), 0, 0, static_cast<std::int32_t>(image->width),
                           static_cast<std::int32_t>(image->height));
  wl_surface_commit(cursorSurface_.get());
  wl_pointer_set_cursor(pointer_.get(), *enterSerial_, cursorSurface_.get(),
                        static_cast<std::int32_t>(image->hotspot_x) / scale_,
                        static_cast<std::int32_t>(image->hotspot_y) / scale_);
}

void WaylandInput::pointerEnter(void* self, wl_pointer*, std::uint32_t serial, wl_surface* surface,
                                wl_fixed_t x, wl_fixed_t y) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (surface != &input.surface_) return;
  input.enterSerial_ = serial;
  input.setCursor();
  input.listener_.pointerAt(pointOf(x, y));
}

void WaylandInput::pointerLeave(void* self, wl_pointer*, std::uint32_t, wl_surface*) {
  auto& input = *static_cast<WaylandInput*>(self);
  input.enterSerial_.reset();
  input.listener_.pointerAt(std::nullopt);
}

void WaylandInput::pointerMotion(void* self, wl_pointer*, std::uint32_t, wl_fixed_t x,
                                 wl_fixed_t y) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (input.enterSerial_) input.listener_.pointerAt(pointOf(x, y));
}

void WaylandInput::pointerButtonEvent(void* self, wl_pointer*, std::uint32_t serial, std::uint32_t,
                                      std::uint32_t button, std::uint32_t state) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (!input.enterSerial_) return;
  const ui::Button which = button == BTN_LEFT     ? ui::Button::Primary
                           : button == BTN_MIDDLE ? ui::Button::Middle
                                                  : ui::Button::Secondary;
  input.listener_.pointerButton(serial, which, state == WL_POINTER_BUTTON_STATE_PRESSED);
}

void WaylandInput::touchDown(void* self, wl_touch*, std::uint32_t serial, std::uint32_t,
                             wl_surface* surface, std::int32_t id, wl_fixed_t x, wl_fixed_t y) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (surface != &input.surface_) return;
  input.listener_.touched(Touch::Down, id, pointOf(x, y), serial);
}

void WaylandInput::touchUp(void* self, wl_touch*, std::uint32_t serial, std::uint32_t,
                           std::int32_t id) {
  static_cast<WaylandInput*>(self)->listener_.touched(Touch::Up, id, {}, serial);
}

void WaylandInput::touchMotion(void* self, wl_touch*, std::uint32_t, std::int32_t id, wl_fixed_t x,
                               wl_fixed_t y) {
  static_cast<WaylandInput*>(self)->listener_.touched(Touch::Move, id, pointOf(x, y), 0);
}

void WaylandInput::touchCancel(void* self, wl_touch*) {
  static_cast<WaylandInput*>(self)->listener_.touched(Touch::Cancel, 0, {}, 0);
}

void WaylandInput::keymap(void* self, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                          std::uint32_t size) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
    close(fd);
    return;
  }
  void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (text == MAP_FAILED) return;
  // No compose table: nothing is typed here, and the user's may be missing or empty.
  if (!input.xkb_) input.xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  xkb_keymap* keymap =
      input.xkb_ ? xkb_keymap_new_from_buffer(input.xkb_, static_cast<const char*>(text),
                                              size > 0 ? size - 1 : 0, XKB_KEYMAP_FORMAT_TEXT_V1,
                                              XKB_KEYMAP_COMPILE_NO_FLAGS)
                 : nullptr;
  munmap(text, size);
  if (!keymap) return;
  if (input.state_) xkb_state_unref(input.state_);
  if (input.keymap_) xkb_keymap_unref(input.keymap_);
  input.keymap_ = keymap;
  input.state_ = xkb_state_new(keymap);
}

void WaylandInput::key(void* self, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                       std::uint32_t state) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (!input.state_ || state != WL_KEYBOARD_KEY_STATE_PRESSED) return;
  input.listener_.keyPressed(keyPressOf(*input.state_, key));
}

void WaylandInput::modifiers(void* self, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                             std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
  auto& input = *static_cast<WaylandInput*>(self);
  if (input.state_) xkb_state_update_mask(input.state_, depressed, latched, locked, 0, 0, group);
}

}  // namespace host
