// The sixteen row drivers of the scaler: one row loop, one Up and one Down
// pixel loop, and for each source format the reading of one pixel.
//
// Up (cxDst >= cxSrc): every source pixel of the row is plotted as many
// times as StretchRepeatCount says. Down (cxDst < cxSrc): every destination
// pixel is plotted once and StretchSkipCount says how many source pixels to
// move on. Both stop at the clip's right edge, even inside a repeat, so a
// plot never lands in a byte that was already written.
#include <type_traits>

#include "raster/stretch_row_loop.h"
#include "raster/stretch_state.h"

namespace harlune::raster {

namespace {

// Each format plots source pixel `column` of the current row.
struct OneBit {
  static bool IsZeroBit(const StretchState& s, LONG column) {
    if (column < 0) return false;  // outside the source: a white 1-bit
    const BYTE byte = SourceByteAt(s, column / 8);
    return ((byte >> (7 - column % 8)) & 1) == 0;
  }
  static void Plot(StretchState& s, LONG column) {
    PlotRgbEntry(s, PaletteEntryOf(s, IsZeroBit(s, column) ? 0 : 1));
  }
};

struct FourBit {
  static void Plot(StretchState& s, LONG column) {
    const BYTE byte = SourceByteAt(s, column >= 0 ? column / 2 : -1);
    if (column % 2 == 0) {
      PlotHighNibble(s, byte);
    } else {
      PlotLowNibble(s, byte);
    }
  }
};

struct EightBit {
  static void Plot(StretchState& s, LONG column) { PlotRgbEntry(s, PaletteEntryOf(s, SourceByteAt(s, column))); }
};

struct RunLength {
  static void Plot(StretchState& s, LONG column) {
    const bool inside = column >= 0 && static_cast<std::size_t>(column) < s.rle_line.size();
    PlotRgbEntry(s, PaletteEntryOf(s, inside ? s.rle_line[static_cast<std::size_t>(column)] : 0));
  }
};

struct Rgb555 {
  static void Plot(StretchState& s, LONG column) {
    const std::int64_t at = std::int64_t{column} * 2;
    const unsigned w = SourceByteAt(s, at) | (unsigned{SourceByteAt(s, at + 1)} << 8);
    PlotBgrPixel(s, static_cast<BYTE>((w * 8) & 0xFF), static_cast<BYTE>((w / 4) & 0xF8),
                 static_cast<BYTE>((w / 128) & 0xF8));
  }
};

template <int kBytes>
struct Bgr {
  static void Plot(StretchState& s, LONG column) {
    const std::int64_t at = std::int64_t{column} * kBytes;
    PlotBgrPixel(s, SourceByteAt(s, at), SourceByteAt(s, at + 1), SourceByteAt(s, at + 2));
  }
};

template <typename Format>
void UpPixels(StretchState& s) {
  const bool transparent = s.options != nullptr && s.options->transparent_zero_bits != 0;
  for (LONG i = 0; i < s.source_pixel_count && s.x < s.clip.right; ++i) {
    const LONG column = s.source_start_column + i;
    bool keep = false;
    if constexpr (std::is_same_v<Format, OneBit>) keep = transparent && OneBit::IsZeroBit(s, column);
    for (LONG r = 0; r < s.repeat_count && s.x < s.clip.right; ++r) {
      if (keep) s.keep_mask |= static_cast<BYTE>(0x80u >> (((s.x % 8) + 8) % 8));
      Format::Plot(s, column);
      FlushDestByte(s);
    }
    StretchRepeatCount(s);
  }
}

template <typename Format>
void DownPixels(StretchState& s) {
  LONG column = s.source_start_column;
  for (LONG plotted = 0; plotted < s.destination_width && s.x < s.clip.right; ++plotted) {
    Format::Plot(s, column);
    FlushDestByte(s);
    column += StretchSkipCount(s);
  }
}

}  // namespace

LONG StretchUp1(StretchState& s) { return RunRows(s, UpPixels<OneBit>); }
LONG StretchUp4(StretchState& s) { return RunRows(s, UpPixels<FourBit>); }
LONG StretchUp4Rle(StretchState& s) { return RunRows(s, UpPixels<RunLength>); }
LONG StretchUp8(StretchState& s) { return RunRows(s, UpPixels<EightBit>); }
LONG StretchUp8Rle(StretchState& s) { return RunRows(s, UpPixels<RunLength>); }
LONG StretchUp16(StretchState& s) { return RunRows(s, UpPixels<Rgb555>); }
LONG StretchUp24(StretchState& s) { return RunRows(s, UpPixels<Bgr<3>>); }
LONG StretchUp32(StretchState& s) { return RunRows(s, UpPixels<Bgr<4>>); }
LONG StretchDown1(StretchState& s) { return RunRows(s, DownPixels<OneBit>); }
LONG StretchDown4(StretchState& s) { return RunRows(s, DownPixels<FourBit>); }
LONG StretchDown4Rle(StretchState& s) { return RunRows(s, DownPixels<RunLength>); }
LONG StretchDown8(StretchState& s) { return RunRows(s, DownPixels<EightBit>); }
LONG StretchDown8Rle(StretchState& s) { return RunRows(s, DownPixels<RunLength>); }
LONG StretchDown16(StretchState& s) { return RunRows(s, DownPixels<Rgb555>); }
LONG StretchDown24(StretchState& s) { return RunRows(s, DownPixels<Bgr<3>>); }
LONG StretchDown32(StretchState& s) { return RunRows(s, DownPixels<Bgr<4>>); }

}  // namespace harlune::raster
