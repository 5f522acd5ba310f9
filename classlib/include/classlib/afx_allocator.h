// The allocator of the class library's containers and strings: memory comes
// from the C heap, and a request that cannot be met throws CMemoryException*
// (AfxThrowMemoryException) as every MFC allocation does, never
// std::bad_alloc, so a module catches one kind of failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

[[noreturn]] void AfxThrowMemoryException();

template <class T>
struct AfxAllocator {
  using value_type = T;

  AfxAllocator() noexcept = default;
  template <class U>
  AfxAllocator(const AfxAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > max_size()) AfxThrowMemoryException();
    void* block = std::malloc(count * sizeof(T));
    if (block == nullptr) AfxThrowMemoryException();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) noexcept { std::free(block); }
  std::size_t max_size() const noexcept { return static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T); }

  template <class U>
  bool operator==(const AfxAllocator<U>&) const noexcept {
    return true;
  }
};
