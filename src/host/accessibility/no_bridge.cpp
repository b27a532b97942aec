// No screen-reader bridge: for platforms where none is built (the bare desktop elsewhere).
#include "host/accessibility/bridge.h"

namespace host {

std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window&, const SharedPage&,
                                                             std::ostream&) {
  return nullptr;
}

}  // namespace host
