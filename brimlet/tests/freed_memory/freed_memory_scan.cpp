#include "freed_memory_scan.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace brimlet::testing {
namespace {

std::atomic<bool> g_scanning{false};
std::atomic<std::size_t> g_hits{0};
std::span<const std::string_view> g_patterns;

// Every block starts with this header, just in front of the caller's bytes:
// the caller's size and the address malloc gave, so that delete can search
// exactly the bytes the caller had and free the right address.
struct alignas(__STDCPP_DEFAULT_NEW_ALIGNMENT__) BlockHeader {
  std::size_t size;
  void* base;
};

void* Allocate(std::size_t size, std::size_t alignment) {
  alignment = alignment < sizeof(BlockHeader) ? sizeof(BlockHeader) : alignment;
  // The header sits in the last sizeof(BlockHeader) bytes of the first `alignment` bytes.
  const std::size_t total = (size + alignment + alignment - 1) / alignment * alignment;
  void* base = std::aligned_alloc(alignment, total);
  if (!base) return nullptr;
  auto* user = static_cast<unsigned char*>(base) + alignment;
  auto* header = reinterpret_cast<BlockHeader*>(user) - 1;
  header->size = size;
  header->base = base;
  return user;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

void Release(void* p) {
  if (!p) return;
  const BlockHeader* header = static_cast<const BlockHeader*>(p) - 1;
  if (g_scanning.load(std::memory_order_acquire)) {
    for (std::string_view pattern : g_patterns) {
      if (!pattern.empty() && memmem(p, header->size, pattern.data(), pattern.size())) {
        g_hits.fetch_add(1);
        break;
      }
    }
  }
  std::free(header->base);
}

constexpr std::size_t kDefault = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

FreedMemoryScan::FreedMemoryScan(std::span<const std::string_view> patterns) {
  g_patterns = patterns;
  g_hits = 0;
  g_scanning.store(true, std::memory_order_release);
}

FreedMemoryScan::~FreedMemoryScan() { Stop(); }

std::size_t FreedMemoryScan::Stop() {
  g_scanning.store(false, std::memory_order_release);
  return g_hits.load();
}

}  // namespace brimlet::testing

using brimlet::testing::AllocateOrThrow;
using brimlet::testing::Allocate;
using brimlet::testing::kDefault;
using brimlet::testing::Release;

void* operator new(std::size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return AllocateOrThrow(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return Allocate(size, static_cast<std::size_t>(a));
}

void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
