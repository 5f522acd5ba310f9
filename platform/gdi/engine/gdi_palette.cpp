// Palettes: the colours behind pixel values, and the engine's palette handles.
#include <bit>
#include <limits>

#include "errno_map.h"
#include "gdi_object_table.h"
#include "platform/base/last_error.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"

namespace platform::gdi {
namespace {

using PaletteTable = internal::HandleTable<const Palette>;

PaletteTable& Palettes() {
  static PaletteTable* table = new PaletteTable(0x3000);
  return *table;
}

// The most entries an indexed palette may have (a 16-bit index).
constexpr ULONG kMaxPaletteEntries = 65536;

// One component out of a bit field, scaled to 0..255.
BYTE FieldToByte(ULONG value, ULONG mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  ULONG top = mask >> shift;
  ULONG component = (value & mask) >> shift;
  return static_cast<BYTE>((static_cast<unsigned long long>(component) * 255 + top / 2) / top);
}

ULONG ByteToField(BYTE component, ULONG mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  ULONG top = mask >> shift;
  return static_cast<ULONG>(((static_cast<unsigned long long>(component) * top + 127) / 255) << shift) & mask;
}

std::vector<COLORREF> GreyRamp(int levels) {
  std::vector<COLORREF> colors;
  for (int i = 0; i < levels; ++i) {
    auto grey = static_cast<BYTE>(i * 255 / (levels - 1));
    colors.push_back(RGB(grey, grey, grey));
  }
  return colors;
}

}  // namespace

Palette Palette::Indexed(std::vector<COLORREF> colors) {
  Palette palette;
  palette.mode = PAL_INDEXED;
  palette.colors = std::move(colors);
  return palette;
}

Palette Palette::Monochrome() { return Indexed({RGB(0, 0, 0), RGB(255, 255, 255)}); }

Palette Palette::Rgb() {
  Palette palette;
  palette.mode = PAL_RGB;
  return palette;
}

Palette Palette::Bgr() { return Palette(); }

Palette Palette::Bitfields(ULONG red, ULONG green, ULONG blue) {
  Palette palette;
  palette.mode = PAL_BITFIELDS;
  palette.red_mask = red;
  palette.green_mask = green;
  palette.blue_mask = blue;
  return palette;
}

Palette Palette::ForFormat(ULONG format) {
  switch (format) {
    case BMF_1BPP: return Monochrome();
    case BMF_4BPP:
    case BMF_4RLE: return Indexed(GreyRamp(16));
    case BMF_8BPP:
    case BMF_8RLE: return Indexed(GreyRamp(256));
    case BMF_16BPP: return Bitfields(0x7C00, 0x03E0, 0x001F);
    default: return Bgr();
  }
}

COLORREF Palette::ToColor(ULONG value) const {
  switch (mode) {
    case PAL_INDEXED: return value < colors.size() ? (colors[value] & 0x00FFFFFFu) : RGB(0, 0, 0);
    case PAL_RGB: return value & 0x00FFFFFFu;
    case PAL_BITFIELDS:
      return RGB(FieldToByte(value, red_mask), FieldToByte(value, green_mask), FieldToByte(value, blue_mask));
    default: return RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
  }
}

ULONG Palette::FromColor(COLORREF color) const {
  BYTE r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  switch (mode) {
    case PAL_INDEXED: {
      ULONG best = 0;
      long best_distance = std::numeric_limits<long>::max();
      for (ULONG i = 0; i < colors.size(); ++i) {
        long dr = long{GetRValue(colors[i])} - r, dg = long{GetGValue(colors[i])} - g,
             db = long{GetBValue(colors[i])} - b;
        long distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
          best = i;
          best_distance = distance;
        }
      }
      return best;
    }
    case PAL_RGB: return color & 0x00FFFFFFu;
    case PAL_BITFIELDS: return ByteToField(r, red_mask) | ByteToField(g, green_mask) | ByteToField(b, blue_mask);
    default: return (ULONG{r} << 16) | (ULONG{g} << 8) | b;
  }
}

std::optional<Palette> PaletteOfHandle(HPALETTE palette) {
  auto found = Palettes().Find(reinterpret_cast<std::uintptr_t>(palette));
  if (!found) return std::nullopt;
  return *found;
}

}  // namespace platform::gdi

using platform::gdi::Palette;

extern "C" {

HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                 FLONG flBlue) {
  return platform::internal::GuardExport<HPALETTE>(nullptr, [&]() -> HPALETTE {
    Palette palette;
    switch (iMode) {
      case PAL_INDEXED:
        if (cColors == 0 || cColors > platform::gdi::kMaxPaletteEntries || !pulColors) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        palette = Palette::Indexed(std::vector<COLORREF>(pulColors, pulColors + cColors));
        break;
      case PAL_RGB: palette = Palette::Rgb(); break;
      case PAL_BGR: palette = Palette::Bgr(); break;
      case PAL_BITFIELDS:
        if ((flRed | flGreen | flBlue) == 0) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return nullptr;
        }
        palette = Palette::Bitfields(flRed, flGreen, flBlue);
        break;
      default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    auto key = platform::gdi::Palettes().Insert(std::make_shared<const Palette>(std::move(palette)));
    return reinterpret_cast<HPALETTE>(key);
  });
}

BOOL WINAPI EngDeletePalette(HPALETTE hpal) {
  if (!platform::gdi::Palettes().Remove(reinterpret_cast<std::uintptr_t>(hpal))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
