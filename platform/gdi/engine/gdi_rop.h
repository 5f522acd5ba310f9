// Ternary raster operations on pixel values.
#pragma once

#include "platform/gdi/ddi_types.h"

namespace platform::gdi::internal {

// Does the ROP3's result depend on the source? (It does when swapping S
// changes some entry of its truth table.) Likewise for the pattern.
constexpr bool RopUsesSource(BYTE rop) { return (((rop >> 2) ^ rop) & 0x33) != 0; }
constexpr bool RopUsesPattern(BYTE rop) { return (((rop >> 4) ^ rop) & 0x0F) != 0; }
constexpr bool RopUsesDestination(BYTE rop) { return (((rop >> 1) ^ rop) & 0x55) != 0; }

// The ROP3 applied to every bit of the three values: the sum of the
// minterms (P or not P) and (S or not S) and (D or not D) whose truth-table
// bit is set.
constexpr ULONG ApplyRop3(BYTE rop, ULONG p, ULONG s, ULONG d) {
  ULONG result = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((rop >> i) & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return result;
}

}  // namespace platform::gdi::internal
