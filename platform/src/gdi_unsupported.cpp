// Paths and text: the engine does not draw them (its host never hands a
// driver a path or a string), but a driver that calls these still links and
// loads, and learns at once that the call is not supported.
#include "platform/gdi/engine.h"
#include "platform/last_error.h"

extern "C" {

BOOL WINAPI EngStrokePath(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL WINAPI STROBJ_bEnum(STROBJ*, ULONG* pc, GLYPHPOS** ppgpos) {
  if (pc) *pc = 0;
  if (ppgpos) *ppgpos = nullptr;
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ*, ULONG, ULONG, HGLYPH*, PVOID* ppvGlyph) {
  if (ppvGlyph) *ppvGlyph = nullptr;
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}

}  // extern "C"
