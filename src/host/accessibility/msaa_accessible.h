#pragma once

#include <memory>

#include "host/accessibility/windows_shared.h"

namespace host::windows {

// The window's client area for MSAA clients (NVDA, JAWS): the page, with one push button per
// item as child ids 1, 2, ...; what concerns the window itself (its parent, name, place) comes
// from Windows' standard object for it, `standard`.
ComRef<IAccessible> makeClientAccessible(std::shared_ptr<const PageLink> page,
                                         ComRef<IAccessible> standard);

}  // namespace host::windows
