// The linux screen-reader bridge: not built yet, so none opens.
#include "host/accessibility/bridge.h"

namespace host {

std::unique_ptr<AccessibilityBridge> openAccessibilityBridge(SDL_Window&, const SharedPage&,
                                                             std::ostream&) {
  return nullptr;
}

}  // namespace host
