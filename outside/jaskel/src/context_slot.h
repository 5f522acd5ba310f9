// The caller's context blocks: a magic and a pointer to the tool's heap state.
//
// The caller owns the block and its size is fixed by the interface; the
// encoder's real state (a libtiff handle, buffers) lives on the heap and the
// block only says where. The magic tells a live context of the right tool
// from a block that was never initialised, already freed, or belongs to the
// other encoder. The block has no alignment guarantee, so the slot is copied
// in and out rather than cast.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/record.h"

namespace jaskel {

struct ContextSlot {
  std::uint32_t magic;
  std::uint32_t reserved;
  void* state;
};
NORVANE_RECORD_SIZE(ContextSlot, 16);

// A magic per tool, so that a TIFF context passed to the MMR calls is refused.
inline constexpr std::uint32_t kTiffContextMagic = 0x4A4B5446;  // "JKTF"
inline constexpr std::uint32_t kMmrContextMagic = 0x4A4B4D4D;   // "JKMM"

template <typename Block>
void StoreContextState(Block& block, std::uint32_t magic, void* state) {
  static_assert(sizeof(Block) >= sizeof(ContextSlot));
  const ContextSlot slot{magic, 0, state};
  std::memcpy(block.opaque, &slot, sizeof(slot));
}

// The state a live context of this tool points to, or nullptr.
template <typename State, typename Block>
State* LoadContextState(const Block& block, std::uint32_t magic) {
  ContextSlot slot;
  std::memcpy(&slot, block.opaque, sizeof(slot));
  if (slot.magic != magic || slot.state == nullptr) return nullptr;
  return static_cast<State*>(slot.state);
}

// After Free: the block no longer names any state, so a second Free is refused.
template <typename Block>
void ClearContextState(Block& block) {
  std::memset(block.opaque, 0, sizeof(ContextSlot));
}

}  // namespace jaskel
