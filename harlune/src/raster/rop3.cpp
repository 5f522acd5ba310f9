// The ROP3 byte functions, generated from their codes.
//
// Each function splits its code on the pattern bit (Shannon expansion): the
// high nibble is the two-input operation of S and D where P is 1, the low
// nibble the one where P is 0,
//
//     result = (P AND f_high(S, D)) OR (NOT P AND f_low(S, D)),
//
// and each nibble's operation is the OR of the minterms its bits select. The
// code is a template argument, so the compiler folds every function down to
// the few bitwise operations that code needs.
#include "raster/rop3.h"

#include <cstddef>
#include <utility>

namespace harlune::raster {
namespace {

// BinaryOf is the two-input operation of truth table `table` (bit j is the
// result for j = 2 x S + D) applied to eight pixel pairs.
template <unsigned table>
constexpr unsigned BinaryOf(unsigned s, unsigned d) {
  unsigned result = 0;
  if constexpr ((table & 0x1) != 0) result |= ~s & ~d;
  if constexpr ((table & 0x2) != 0) result |= ~s & d;
  if constexpr ((table & 0x4) != 0) result |= s & ~d;
  if constexpr ((table & 0x8) != 0) result |= s & d;
  return result;
}

template <unsigned code>
void Rop3(BYTE* destination, BYTE source, BYTE pattern) {
  const unsigned d = *destination;
  const unsigned p = pattern;
  const unsigned combined = (p & BinaryOf<(code >> 4) & 0xF>(source, d)) | (~p & BinaryOf<code & 0xF>(source, d));
  *destination = static_cast<BYTE>(combined & 0xFF);
}

template <std::size_t... codes>
constexpr std::array<Rop3Function, 256> MakeRop3Table(std::index_sequence<codes...>) {
  return {&Rop3<static_cast<unsigned>(codes)>...};
}

}  // namespace

constinit const std::array<Rop3Function, 256> kRop3Functions = MakeRop3Table(std::make_index_sequence<256>{});

}  // namespace harlune::raster
