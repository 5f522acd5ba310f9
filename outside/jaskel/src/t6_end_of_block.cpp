#include "t6_end_of_block.h"

#include <bit>

namespace jaskel {

namespace {
constexpr std::uint64_t kEndOfBlockBits = 0x001001;  // 000000000001 000000000001
constexpr unsigned kEndOfBlockLength = 24;
}  // namespace

// The last set bit of the data is the final 1 of EOFB's second EOL: the 24
// bits that end there must be the mark, and only zero fill may follow it
// inside the last byte (so the last byte is not zero).
bool EndsWithEndOfBlock(std::span<const std::uint8_t> coded) {
  if (coded.size() < 3 || coded.back() == 0) return false;
  // The last four bytes hold the 24 mark bits plus up to 7 fill bits.
  const std::size_t take = coded.size() < 4 ? coded.size() : 4;
  std::uint64_t tail = 0;
  for (std::uint8_t byte : coded.last(take)) tail = (tail << 8) | byte;
  const auto fill_bits = static_cast<unsigned>(std::countr_zero(tail));
  if (take * 8 < fill_bits + kEndOfBlockLength) return false;
  return ((tail >> fill_bits) & ((std::uint64_t{1} << kEndOfBlockLength) - 1)) == kEndOfBlockBits;
}

}  // namespace jaskel
