#include "fifteen_bit_text.h"

#include <cstdint>

namespace fennor {
namespace {

constexpr int kGroupBits = 15;
constexpr std::uint32_t kGroupMask = (1u << kGroupBits) - 1;

constexpr bool InRange(char16_t unit) { return unit >= kFifteenBitFirstUnit && unit <= kFifteenBitLastUnit; }

// The low `bits` bits of a value; the bits above them were already written out.
constexpr std::uint32_t LowBits(std::uint32_t value, int bits) { return value & ((1u << bits) - 1); }

}  // namespace

// NB: `pending` never holds more than 14 + 8 bits, so 32 bits are plenty.
std::u16string PackFifteenBitText(std::string_view bytes) {
  std::u16string text;
  text.reserve(FifteenBitUnitsFor(bytes.size()));
  std::uint32_t pending = 0;
  int pending_bits = 0;
  for (char c : bytes) {
    pending = pending << 8 | static_cast<unsigned char>(c);
    pending_bits += 8;
    if (pending_bits >= kGroupBits) {
      pending_bits -= kGroupBits;
      text.push_back(static_cast<char16_t>(kFifteenBitFirstUnit + (pending >> pending_bits & kGroupMask)));
      pending = LowBits(pending, pending_bits);
    }
  }
  // The bits left over go first in the last group, zero bits after them.
  if (pending_bits > 0) {
    text.push_back(static_cast<char16_t>(kFifteenBitFirstUnit + (pending << (kGroupBits - pending_bits))));
  }
  return text;
}

std::optional<std::uint8_t> FifteenBitLeadingByte(std::u16string_view text) {
  if (text.empty() || !InRange(text.front())) return std::nullopt;
  return static_cast<std::uint8_t>((text.front() - kFifteenBitFirstUnit) >> (kGroupBits - 8));
}

// NB: `pending` never holds more than 7 + 15 bits.
std::optional<std::string> UnpackFifteenBitText(std::u16string_view text, std::size_t byte_count) {
  if (text.size() != FifteenBitUnitsFor(byte_count)) return std::nullopt;
  std::string bytes;
  bytes.reserve(byte_count);
  std::uint32_t pending = 0;
  int pending_bits = 0;
  for (char16_t unit : text) {
    if (!InRange(unit)) return std::nullopt;
    pending = pending << kGroupBits | static_cast<std::uint32_t>(unit - kFifteenBitFirstUnit);
    pending_bits += kGroupBits;
    while (pending_bits >= 8 && bytes.size() < byte_count) {
      pending_bits -= 8;
      bytes.push_back(static_cast<char>(pending >> pending_bits & 0xFF));
      pending = LowBits(pending, pending_bits);
    }
  }
  // With the unit count exact, what is left is the filling of the last group.
  if (pending != 0) return std::nullopt;
  return bytes;
}

}  // namespace fennor
