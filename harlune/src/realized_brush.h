// The driver's realized brush: what DrvRealizeBrush leaves with the engine's
// brush object (BRUSHOBJ_pvAllocRbrush) and every blit reads back through
// LookupBrush. The engine owns and frees the memory.
//
//   offset  0  mask surface          8 bytes
//           8  hatch index           below 6 a hatch style, 6 and above a pattern
//          12  brush number          16 bits, then 2 bytes of padding
//          16  foreground, 20 background colour (0x00BBGGRR)
//          24  pattern width, 28 height, 32 row stride, 36 format, 40 bitmap flags
//          44  pattern-brush flag, 48 given width, 52 given height
//          56  the 1-bit pattern bits, top row first
//
// The record is allocated as 56 bytes plus the pattern bytes, at least 88, so
// the 32 pattern bytes of a 16 x 16 pattern always fit in the struct itself.
#pragma once

#include <cstddef>

#include "platform/base/types.h"
#include "platform/gdi/winddi.h"

namespace harlune {

inline constexpr std::size_t kRealizedBrushHeaderBytes = 56;
inline constexpr std::size_t kRealizedBrushMinimumBytes = 88;

struct RealizedBrush {
  SURFOBJ* mask = nullptr;
  ULONG hatch = 0;
  WORD number = 0;
  WORD reserved = 0;
  ULONG foreground = 0;
  ULONG background = 0;
  LONG width = 0;
  LONG height = 0;
  LONG stride = 0;
  ULONG format = 0;
  ULONG bitmap_flags = 0;
  ULONG pattern_brush = 0;
  LONG given_width = 0;
  LONG given_height = 0;
  BYTE bits[kRealizedBrushMinimumBytes - kRealizedBrushHeaderBytes];  // more follow in a larger allocation
};
static_assert(sizeof(RealizedBrush) == kRealizedBrushMinimumBytes);
static_assert(offsetof(RealizedBrush, mask) == 0);
static_assert(offsetof(RealizedBrush, hatch) == 8);
static_assert(offsetof(RealizedBrush, number) == 12);
static_assert(offsetof(RealizedBrush, foreground) == 16);
static_assert(offsetof(RealizedBrush, background) == 20);
static_assert(offsetof(RealizedBrush, width) == 24);
static_assert(offsetof(RealizedBrush, height) == 28);
static_assert(offsetof(RealizedBrush, stride) == 32);
static_assert(offsetof(RealizedBrush, format) == 36);
static_assert(offsetof(RealizedBrush, bitmap_flags) == 40);
static_assert(offsetof(RealizedBrush, pattern_brush) == 44);
static_assert(offsetof(RealizedBrush, given_width) == 48);
static_assert(offsetof(RealizedBrush, given_height) == 52);
static_assert(offsetof(RealizedBrush, bits) == kRealizedBrushHeaderBytes);

// RealizedBrushBytes is the allocation for `pattern_bytes` bytes of pattern.
constexpr std::size_t RealizedBrushBytes(std::size_t pattern_bytes) {
  const std::size_t bytes = kRealizedBrushHeaderBytes + pattern_bytes;
  return bytes < kRealizedBrushMinimumBytes ? kRealizedBrushMinimumBytes : bytes;
}

// IsHatchBrush: hatch indexes below HS_DDI_MAX name one of the six styles.
constexpr bool IsHatchBrush(const RealizedBrush& brush) { return brush.hatch < HS_DDI_MAX; }

// PatternBitsOf is the pattern bytes of a realized brush (stride x height).
// NB: always through these, never brush.bits[i] past the struct's 32 bytes.
inline const BYTE* PatternBitsOf(const RealizedBrush& brush) {
  return reinterpret_cast<const BYTE*>(&brush) + kRealizedBrushHeaderBytes;
}
inline BYTE* PatternBitsOf(RealizedBrush& brush) { return reinterpret_cast<BYTE*>(&brush) + kRealizedBrushHeaderBytes; }

}  // namespace harlune
