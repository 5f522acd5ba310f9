// Brush pattern expansion: the bit-repeating tables, and the choice of scale.
#include "raster/brush_pattern.h"

#include <utility>

namespace harlune::raster {
namespace {

// RepeatBits repeats every bit of `value` `times` times, keeping the order.
constexpr DWORD RepeatBits(unsigned value, int times) {
  DWORD out = 0;
  for (int bit = 7; bit >= 0; --bit) {
    for (int copy = 0; copy < times; ++copy) out = (out << 1) | ((value >> bit) & 1u);
  }
  return out;
}

template <typename Entry>
constexpr std::array<Entry, 256> MakeRepeatTable(int times) {
  std::array<Entry, 256> table{};
  for (unsigned value = 0; value < 256; ++value) table[value] = static_cast<Entry>(RepeatBits(value, times));
  return table;
}

// ExpandByte writes the A bytes that one pattern byte becomes.
void ExpandByte(BYTE value, int scale, BYTE* out) {
  switch (scale) {
    case 1:
      out[0] = value;
      break;
    case 2:
      out[0] = static_cast<BYTE>(kDoubledBits[value] >> 8);
      out[1] = static_cast<BYTE>(kDoubledBits[value] & 0xFF);
      break;
    default:
      out[0] = static_cast<BYTE>((kTripledBits[value] >> 16) & 0xFF);
      out[1] = static_cast<BYTE>((kTripledBits[value] >> 8) & 0xFF);
      out[2] = static_cast<BYTE>(kTripledBits[value] & 0xFF);
      break;
  }
}

// The resolutions of the sheet and the scale each gives.
struct ResolutionScale {
  ULONG dpi;
  int scale;
};
constexpr std::array<ResolutionScale, 3> kResolutionScales = {{{200, 1}, {400, 2}, {600, 3}}};

}  // namespace

constinit const std::array<WORD, 256> kDoubledBits = MakeRepeatTable<WORD>(2);
constinit const std::array<DWORD, 256> kTripledBits = MakeRepeatTable<DWORD>(3);

std::optional<ExpandedBrushPattern> ExpandBrushPattern(const BrushPattern16& pattern, int scale) {
  if (scale < 1 || scale > kMaxBrushScale) return std::nullopt;
  ExpandedBrushPattern expanded;
  expanded.scale = scale;
  for (int row = 0; row < kBrushRows; ++row) {
    BYTE* out = expanded.rows[row].data();
    ExpandByte(pattern[2 * row], scale, out);
    ExpandByte(pattern[2 * row + 1], scale, out + scale);
  }
  return expanded;
}

bool IsAlternatingPixelPattern(const BrushPattern16& pattern) {
  WORD previous = 0;
  for (int row = 0; row < kBrushRows; ++row) {
    const WORD bits = static_cast<WORD>((pattern[2 * row] << 8) | pattern[2 * row + 1]);
    if (bits != 0xAAAA && bits != 0x5555) return false;
    if (row > 0 && bits == previous) return false;
    previous = bits;
  }
  return true;
}

std::optional<int> BrushScaleOf(ULONG dpi, LONG given_width, LONG given_height, const BrushPattern16& pattern) {
  for (const auto& entry : kResolutionScales) {
    if (entry.dpi != dpi) continue;
    if (entry.scale == 3 && given_width == 8 && given_height == 8 && IsAlternatingPixelPattern(pattern)) return 1;
    return entry.scale;
  }
  return std::nullopt;
}

}  // namespace harlune::raster
