// A glyph bitmap of the engine (GLYPHBITS: rows of (cx + 7) / 8 bytes, top
// row first) read into the 4-byte rows an engine bitmap needs.
#pragma once

#include <vector>

#include "platform/gdi/winddi.h"

namespace harlune {

// The largest glyph side taken, in pixels. A glyph record is memory the
// engine hands over; a side beyond this can only come from a damaged record
// and is refused before a byte of it is read.
inline constexpr LONG kMaxGlyphSidePx = 8192;

enum class GlyphRead {
  kImage,    // rows copied
  kBlank,    // nothing to draw: no pixels, or a 1 x 1 glyph whose bit is 0 (a space)
  kRefused,  // a negative or absurd size: not read
};

struct GlyphImage {
  GlyphRead read = GlyphRead::kRefused;
  SIZEL size{};
  std::vector<BYTE> rows;  // size.cy rows of AlignedGlyphRowBytes(size.cx) bytes
};

// AlignedGlyphRowBytes is the row step of a 1-bit engine bitmap `width_px`
// wide: the pixels' bytes rounded up to 4.
constexpr LONG AlignedGlyphRowBytes(LONG width_px) { return (width_px + 31) / 32 * 4; }

// ReadGlyphImage copies `glyph` row by row; a null glyph is refused.
GlyphImage ReadGlyphImage(const GLYPHBITS* glyph);

}  // namespace harlune
