// The engine's own text drawing, for surfaces that do not hook DrvTextOut.
#pragma once

#include "platform/gdi/ddi_objects.h"

namespace platform::gdi::internal {

// Draws every glyph of an engine string in an engine font on a bitmap
// surface: each 1 bit of a glyph's bitmap becomes `pixel` (a value of the
// surface's format), 0 bits leave the surface as it is, inside the clip.
// FALSE with ERROR_INVALID_PARAMETER for a surface without bits, a
// string, font or clip the engine did not make.
BOOL DrawGlyphs(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, ULONG pixel);

}  // namespace platform::gdi::internal
