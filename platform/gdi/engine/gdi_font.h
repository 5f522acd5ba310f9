// Raster fonts as the string layout and the engine's text drawing read them.
#pragma once

#include "platform/gdi/engine_objects.h"

namespace platform::gdi::internal {

// The glyph of a character in an engine font (the face's missing-glyph,
// 0, when it has none or the font is not the engine's).
HGLYPH GlyphOfCharacter(FONTOBJ* font, char32_t character);
// A glyph's GLYPHDATA (bits rendered the first time, then kept; fxD is the
// advance in whole pixels); null with ERROR_INVALID_PARAMETER for a font
// the engine did not make or a glyph FreeType cannot render.
const GLYPHDATA* GlyphData(FONTOBJ* font, HGLYPH glyph);

}  // namespace platform::gdi::internal
