#pragma once

#include <cstddef>
#include <memory>

#include "host/accessibility/windows_shared.h"

namespace host::windows {

// The window's UI Automation provider (Narrator; NVDA and JAWS where they prefer UIA): a
// fragment root over the client area, one Button fragment per item.
ComRef<IRawElementProviderSimple> makeUiaRoot(std::shared_ptr<const PageLink> page);

// The fragment of item `item` under `root` (one made by makeUiaRoot), for raising events.
ComRef<IRawElementProviderSimple> makeUiaItem(std::shared_ptr<const PageLink> page,
                                              ComRef<IRawElementProviderSimple> root,
                                              std::size_t item);

}  // namespace host::windows
