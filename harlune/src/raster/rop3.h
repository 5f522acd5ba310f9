// The 256 ROP3 byte functions and their dispatch table.
//
// A ternary raster operation combines a destination byte D, a source byte S
// and a pattern byte P, eight pixels at a time (1 = white). Its code c is its
// truth table: bit i of c is the result for the input combination
//
//     i = 4 x P + 2 x S + D        (P, S, D the bits of one pixel)
//
// so 0xCC is S, 0xF0 is P, 0xAA is D, 0x88 is S AND D, 0xEE is S OR D,
// 0x5A is P XOR D and 0xB8 is ((P XOR D) AND S) XOR P.
#pragma once

#include <array>

#include "platform/base/types.h"

namespace harlune::raster {

// Rop3Function stores the combination of *destination, source and pattern
// in *destination.
using Rop3Function = void (*)(BYTE* destination, BYTE source, BYTE pattern);

// kRop3Functions is the dispatch table, indexed by the ROP3 code. Every code
// has a function of its own: the 256 truth tables are 256 distinct
// operations, so no entry can stand in for another.
extern const std::array<Rop3Function, 256> kRop3Functions;

// GetRop3Function is the table entry for `code`; a blit chooses it once and
// calls it for every destination byte.
inline Rop3Function GetRop3Function(BYTE code) { return kRop3Functions[code]; }

}  // namespace harlune::raster
