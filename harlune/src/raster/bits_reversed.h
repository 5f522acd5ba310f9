// kBitsReversed: each byte with its eight bits in the opposite order. A
// 1-bit row keeps its first pixel in a byte's top bit, so a mask built with
// pixel j in bit j, or a row read from its right end, goes through it.
#pragma once

#include <array>

#include "platform/base/types.h"

namespace harlune::raster {

inline constexpr std::array<BYTE, 256> kBitsReversed = [] {
  std::array<BYTE, 256> reversed{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    for (unsigned i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    reversed[b] = static_cast<BYTE>(r);
  }
  return reversed;
}();

}  // namespace harlune::raster
