#pragma once

#include <cstdint>

namespace ui {

using Color = std::uint32_t;  // 0xAARRGGBB, not premultiplied

}  // namespace ui
