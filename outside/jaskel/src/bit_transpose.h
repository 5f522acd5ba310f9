// Transposition of an 8 x 8 block of bits, the step a quarter turn is built of.
//
// The block is packed into 64 bits, row 0 in the most significant byte and
// each row most significant bit first, as the rows lie in a page:
//
//     bit 63 ............................................. bit 0
//     [ row 0: c0 .. c7 ][ row 1 ] ... [ row 7: c0 .. c7 ]
//
// The result holds column j of the block as its row j. Three rounds swap
// ever larger sub-blocks across the diagonal: single bits of 2 x 2 blocks,
// 2 x 2 blocks of 4 x 4 blocks, then the 4 x 4 quarters (the classic
// delta-swap transpose).
#pragma once

#include <cstdint>

namespace jaskel {

constexpr std::uint64_t TransposeBitBlock(std::uint64_t block) {
  std::uint64_t swap = (block ^ (block >> 7)) & 0x00AA00AA00AA00AAull;
  block ^= swap ^ (swap << 7);
  swap = (block ^ (block >> 14)) & 0x0000CCCC0000CCCCull;
  block ^= swap ^ (swap << 14);
  swap = (block ^ (block >> 28)) & 0x00000000F0F0F0F0ull;
  block ^= swap ^ (swap << 28);
  return block;
}

// Row 0 top-left: the bit for (row, column) in the packing above.
constexpr std::uint64_t BitBlockBit(unsigned row, unsigned column) {
  return std::uint64_t{1} << (63 - (row * 8 + column));
}

// The transpose moves (row, column) to (column, row) for every bit.
static_assert([] {
  for (unsigned row = 0; row < 8; ++row) {
    for (unsigned column = 0; column < 8; ++column) {
      if (TransposeBitBlock(BitBlockBit(row, column)) != BitBlockBit(column, row)) return false;
    }
  }
  return true;
}());

}  // namespace jaskel
