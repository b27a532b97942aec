#pragma once

// Whether a file is a whole shared library this program can load and the one it means to,
// judged from its bytes before the dynamic loader maps it: a library cut short is mapped past its
// end, and the first touch of a page that is not there kills the process with SIGBUS, whatever
// dlopen would have said.

#include <optional>
#include <string>

namespace host::atk {

// Why the ELF file at `path` cannot be loaded here (it is not one, it is for another machine,
// it is shorter than its own headers say, or it defines no function `entry`), or nothing if it
// may be handed to dlopen. Another library never gets mapped, so its constructors never run.
std::optional<std::string> whyNotLoadable(const std::string& path, const std::string& entry);

}  // namespace host::atk
