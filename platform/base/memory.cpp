#include "platform/base/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "local_block.h"
#include "platform/base/last_error.h"

namespace {

// The flag masks Windows validates against: FIXED/MOVEABLE/ZEROINIT plus the
// 16-bit leftovers it accepts and ignores. GMEM_MODIFY (0x80) is outside both,
// so GlobalReAlloc refuses it like any unknown bit.
constexpr UINT kGlobalValidFlags = 0x7F72;
constexpr UINT kLocalValidFlags = 0x0F72;

// Larger requests fail before they reach the allocator: no block of this
// system comes near it, and a sanitizer build aborts on requests its
// allocator cannot serve instead of returning null.
constexpr std::size_t kMaxBlockBytes = std::size_t{1} << 40;

// Moveable handles carry a tag in the top byte, which no user-space pointer on
// this platform has, above a serial number that is never reused. So they can
// never equal a fixed block's pointer, and a stale one is always refused.
static_assert(sizeof(std::uintptr_t) == 8, "moveable handles are tagged 64-bit values");
constexpr std::uintptr_t kMoveableTag = std::uintptr_t{0xA5} << 56;
constexpr int kMoveableSerialShift = 4;

struct Block {
  void* data = nullptr;      // null while a moveable block is discarded
  std::size_t size = 0;      // bytes last requested
  std::size_t capacity = 0;  // bytes `data` holds; resizing within it happens in place
  bool moveable = false;
  UINT locks = 0;  // moveable blocks only; fixed blocks have no lock count
};

// Every live block, by handle value. Moveable blocks are also found by their
// storage address, for GlobalHandle. std::map so that re-keying a moved block
// (extract, change key, insert) never allocates and so cannot fail half-way.
struct BlockRegistry {
  std::mutex mutex;
  std::map<std::uintptr_t, Block> blocks;
  std::map<std::uintptr_t, std::uintptr_t> moveable_storage;
  std::uintptr_t next_serial = 1;
};

BlockRegistry& Registry() {
  // Never destroyed: static destructors of other modules may still free blocks.
  static BlockRegistry* registry = new BlockRegistry;
  return *registry;
}

std::uintptr_t Key(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }
HGLOBAL ToHandle(std::uintptr_t key) { return reinterpret_cast<HGLOBAL>(key); }

HGLOBAL OutOfMemory() {
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

HGLOBAL InvalidHandle() {
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

// Storage of at least one byte, so that a fixed block of size 0 still has an
// address of its own.
void* NewStorage(std::size_t bytes, bool zero) {
  std::size_t n = std::max<std::size_t>(bytes, 1);
  return zero ? std::calloc(1, n) : std::malloc(n);
}

Block* FindBlock(BlockRegistry& registry, const void* handle) {
  auto it = registry.blocks.find(Key(handle));
  return it == registry.blocks.end() ? nullptr : &it->second;
}

// Allocates a block and enters it in the registry.
HGLOBAL Allocate(UINT flags, SIZE_T bytes, UINT valid_flags) {
  if ((flags & ~valid_flags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (bytes > kMaxBlockBytes) return OutOfMemory();

  // A moveable block of size 0 starts out discarded: a handle without storage.
  Block block;
  block.moveable = (flags & GMEM_MOVEABLE) != 0;
  if (!block.moveable || bytes > 0) {
    block.data = NewStorage(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block.data) return OutOfMemory();
    block.size = bytes;
    block.capacity = bytes;
  }

  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::uintptr_t handle = 0;
  try {
    handle = block.moveable ? kMoveableTag | (registry.next_serial++ << kMoveableSerialShift) : Key(block.data);
    registry.blocks.emplace(handle, block);
  } catch (const std::bad_alloc&) {
    std::free(block.data);
    return OutOfMemory();
  }
  if (block.moveable && block.data) {
    try {
      registry.moveable_storage.emplace(Key(block.data), handle);
    } catch (const std::bad_alloc&) {
      registry.blocks.erase(handle);
      std::free(block.data);
      return OutOfMemory();
    }
  }
  return ToHandle(handle);
}

HGLOBAL Free(HGLOBAL mem) {
  if (!mem) return nullptr;
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.blocks.find(Key(mem));
  if (it == registry.blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return mem;
  }
  // A locked block is freed all the same, as Windows does.
  if (it->second.moveable && it->second.data) registry.moveable_storage.erase(Key(it->second.data));
  std::free(it->second.data);
  registry.blocks.erase(it);
  return nullptr;
}

LPVOID Lock(HGLOBAL mem) {
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  Block* block = FindBlock(registry, mem);
  if (!block) return InvalidHandle();
  if (!block->moveable) return block->data;
  if (!block->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  if (block->locks < UINT32_MAX) ++block->locks;  // saturates rather than wrapping to "unlocked"
  return block->data;
}

BOOL Unlock(HGLOBAL mem) {
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  Block* block = FindBlock(registry, mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!block->moveable) return TRUE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  // FALSE is also the "now unlocked" answer; NO_ERROR tells it from a failure.
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T Size(HGLOBAL mem) {
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  const Block* block = FindBlock(registry, mem);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

// Gives a moveable block new storage of `bytes` (it keeps its handle) or moves
// a fixed one (its handle becomes the new pointer). Returns the block's handle
// afterwards, or null with the block unchanged.
HGLOBAL MoveBlock(BlockRegistry& registry, HGLOBAL mem, Block& block, SIZE_T bytes, bool zero) {
  void* old_data = block.data;
  const std::uintptr_t old_key = Key(old_data);  // taken now: the address is dead once realloc moves it
  void* new_data = nullptr;
  if (old_data) {
    new_data = std::realloc(old_data, std::max<std::size_t>(bytes, 1));
    if (!new_data) return OutOfMemory();  // realloc left the old storage as it was
  } else {
    new_data = NewStorage(bytes, zero);
    if (!new_data) return OutOfMemory();
  }
  if (zero && bytes > block.size && old_key != 0) {
    std::memset(static_cast<unsigned char*>(new_data) + block.size, 0, bytes - block.size);
  }

  HGLOBAL result = mem;
  if (block.moveable) {
    if (old_data) {
      auto node = registry.moveable_storage.extract(old_key);
      node.key() = Key(new_data);
      registry.moveable_storage.insert(std::move(node));
    } else {
      try {
        registry.moveable_storage.emplace(Key(new_data), Key(mem));
      } catch (const std::bad_alloc&) {
        std::free(new_data);
        return OutOfMemory();
      }
    }
    block.data = new_data;
    block.size = block.capacity = bytes;
  } else {
    block.data = new_data;
    block.size = block.capacity = bytes;
    auto node = registry.blocks.extract(Key(mem));  // `block` lives in this node and moves with it
    node.key() = Key(new_data);
    registry.blocks.insert(std::move(node));
    result = static_cast<HGLOBAL>(new_data);
  }
  return result;
}

HGLOBAL ReAllocate(HGLOBAL mem, SIZE_T bytes, UINT flags, UINT valid_flags) {
  if ((flags & ~valid_flags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  Block* block = FindBlock(registry, mem);
  if (!block) return InvalidHandle();
  if (bytes > kMaxBlockBytes) return OutOfMemory();
  const bool zero = (flags & GMEM_ZEROINIT) != 0;

  // An unlocked moveable block resized to nothing gives its storage back and
  // stays a valid, discarded handle.
  if (block->moveable && bytes == 0 && block->locks == 0) {
    if (block->data) registry.moveable_storage.erase(Key(block->data));
    std::free(block->data);
    block->data = nullptr;
    block->size = block->capacity = 0;
    return mem;
  }

  // Within the storage the block already has, the resize happens in place.
  if (block->data && bytes <= block->capacity) {
    if (zero && bytes > block->size) {
      std::memset(static_cast<unsigned char*>(block->data) + block->size, 0, bytes - block->size);
    }
    block->size = bytes;
    return mem;
  }

  // Beyond it the block must move, which a fixed or locked block may only do
  // when the caller says so.
  const bool may_move = (flags & GMEM_MOVEABLE) != 0 || (block->moveable && block->locks == 0);
  if (!may_move) return OutOfMemory();
  return MoveBlock(registry, mem, *block, bytes, zero);
}

HGLOBAL HandleOf(LPCVOID mem) {
  BlockRegistry& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (auto it = registry.moveable_storage.find(Key(mem)); it != registry.moveable_storage.end()) {
    return ToHandle(it->second);
  }
  if (mem && registry.blocks.count(Key(mem)) != 0) return const_cast<HGLOBAL>(mem);
  return InvalidHandle();
}

}  // namespace

namespace platform::internal {

void* AllocateLocalBlock(std::size_t size) { return LocalAlloc(LPTR, size); }

}  // namespace platform::internal

// The exported families: Global* and Local* share the blocks and differ only
// in the flags they accept.
extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) { return Allocate(flags, bytes, kGlobalValidFlags); }
HGLOBAL WINAPI GlobalFree(HGLOBAL mem) { return Free(mem); }
LPVOID WINAPI GlobalLock(HGLOBAL mem) { return Lock(mem); }
BOOL WINAPI GlobalUnlock(HGLOBAL mem) { return Unlock(mem); }
SIZE_T WINAPI GlobalSize(HGLOBAL mem) { return Size(mem); }
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  return ReAllocate(mem, bytes, flags, kGlobalValidFlags);
}
HGLOBAL WINAPI GlobalHandle(LPCVOID mem) { return HandleOf(mem); }

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) { return Allocate(flags, bytes, kLocalValidFlags); }
HLOCAL WINAPI LocalFree(HLOCAL mem) { return Free(mem); }
LPVOID WINAPI LocalLock(HLOCAL mem) { return Lock(mem); }
BOOL WINAPI LocalUnlock(HLOCAL mem) { return Unlock(mem); }
SIZE_T WINAPI LocalSize(HLOCAL mem) { return Size(mem); }
HLOCAL WINAPI LocalReAlloc(HLOCAL mem, SIZE_T bytes, UINT flags) {
  return ReAllocate(mem, bytes, flags, kLocalValidFlags);
}
HLOCAL WINAPI LocalHandle(LPCVOID mem) { return HandleOf(mem); }

}  // extern "C"
