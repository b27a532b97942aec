#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace testing_support {

// The bytes the program holds from operator new at this moment, so a test can show that a long
// or stormy run ends holding what it held before. Linking heap_bytes.cpp into a test program
// replaces its operator new and delete to keep this count.
std::int64_t liveHeapBytes();

// The largest single request to operator new since the last call of forgetLargestHeapRequest.
std::size_t largestHeapRequest();
void forgetLargestHeapRequest();

// Whether the counting operator new is the one in use: a memory checker such as valgrind puts
// its own in its place, and then the counts above stay still. Inline here, away from the
// operators, so the compiler cannot pair the probe's allocation with their malloc and free.
inline bool heapIsCounted() {
  const std::int64_t before = liveHeapBytes();
  // A direct call, which unlike a new-expression the compiler may not leave out.
  void* probe = ::operator new(64);
  const bool counted = liveHeapBytes() != before;
  ::operator delete(probe);
  return counted;
}

}  // namespace testing_support
