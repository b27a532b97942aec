#pragma once

#include <cstdlib>

namespace ui {

// Throws the error `makeError` makes, where exceptions are on. A build without them (the
// browser's, where their support costs code the page fetches, and nothing would catch) stops
// instead, never making the error, so that its message costs no code there either.
template <typename MakeError>
[[noreturn]] void failWith(MakeError makeError) {
#if defined(__cpp_exceptions)
  throw makeError();
#else
  (void)makeError;
  std::abort();
#endif
}

}  // namespace ui
