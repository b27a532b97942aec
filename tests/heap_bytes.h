#pragma once

#include <cstddef>
#include <cstdint>

namespace testing_support {

// The bytes the program holds from operator new at this moment, so a test can show that a long
// or stormy run ends holding what it held before. Linking heap_bytes.cpp into a test program
// replaces its operator new and delete to keep this count.
std::int64_t liveHeapBytes();

// The largest single request to operator new since the last call of forgetLargestHeapRequest.
std::size_t largestHeapRequest();
void forgetLargestHeapRequest();

}  // namespace testing_support
