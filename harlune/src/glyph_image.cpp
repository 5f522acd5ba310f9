// Reading the engine's glyph bitmaps.
#include "glyph_image.h"

#include <cstddef>
#include <cstring>

namespace harlune {

GlyphImage ReadGlyphImage(const GLYPHBITS* glyph) {
  GlyphImage image;
  if (glyph == nullptr) return image;
  const SIZEL size = glyph->sizlBitmap;
  if (size.cx < 0 || size.cy < 0 || size.cx > kMaxGlyphSidePx || size.cy > kMaxGlyphSidePx) return image;
  image.size = size;
  if (size.cx == 0 || size.cy == 0 || (size.cx == 1 && size.cy == 1 && (glyph->aj[0] & 0x80) == 0)) {
    image.read = GlyphRead::kBlank;
    return image;
  }
  const std::size_t given_row = (static_cast<std::size_t>(size.cx) + 7) / 8;
  const std::size_t aligned_row = static_cast<std::size_t>(AlignedGlyphRowBytes(size.cx));
  image.rows.assign(aligned_row * static_cast<std::size_t>(size.cy), 0);
  // NB: aj is declared with 4 bytes but runs on for the whole bitmap.
  const BYTE* bits = reinterpret_cast<const BYTE*>(glyph) + offsetof(GLYPHBITS, aj);
  for (std::size_t y = 0; y < static_cast<std::size_t>(size.cy); ++y) {
    std::memcpy(image.rows.data() + y * aligned_row, bits + y * given_row, given_row);
  }
  image.read = GlyphRead::kImage;
  return image;
}

}  // namespace harlune
