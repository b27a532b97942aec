#include "heap_bytes.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Each block carries its size in front of it, where malloc's alignment is kept. These live in a
// file of their own so the compiler never inlines them into a caller, where it would take the
// free() of a block from operator new for a mismatch.

namespace {

constexpr std::size_t kSizeField = alignof(std::max_align_t);

std::atomic<std::int64_t>& liveBytes() {
  static std::atomic<std::int64_t> bytes{0};
  return bytes;
}

std::atomic<std::size_t>& largestRequest() {
  static std::atomic<std::size_t> bytes{0};
  return bytes;
}

}  // namespace

void* operator new(std::size_t size) {
  auto* block = static_cast<unsigned char*>(std::malloc(kSizeField + size));
  if (!block) throw std::bad_alloc();
  std::memcpy(block, &size, sizeof size);
  liveBytes() += static_cast<std::int64_t>(size);
  std::size_t largest = largestRequest();
  while (size > largest && !largestRequest().compare_exchange_weak(largest, size)) {
  }
  return block + kSizeField;
}

void operator delete(void* memory) noexcept {
  if (!memory) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kSizeField;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  liveBytes() -= static_cast<std::int64_t>(size);
  std::free(block);
}

void operator delete(void* memory, std::size_t) noexcept {
  operator delete(memory);
}

namespace testing_support {

std::int64_t liveHeapBytes() {
  return liveBytes();
}

std::size_t largestHeapRequest() {
  return largestRequest();
}

void forgetLargestHeapRequest() {
  largestRequest() = 0;
}

}  // namespace testing_support
