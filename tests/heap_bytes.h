#pragma once

#include <cstdint>

namespace testing_support {

// The bytes the program holds from operator new at this moment, so a test can show that a long
// or stormy run ends holding what it held before. Linking heap_bytes.cpp into a test program
// replaces its operator new and delete to keep this count.
std::int64_t liveHeapBytes();

}  // namespace testing_support
