// PENDING, DELETE AT MERGE: a stand-in for the scaler's TextStretchBlt so
// that Harlune.so links while the scaler is written on another branch. It
// is weak, so a real definition (and the tests' stand-in) takes its place.
#include "platform/last_error.h"
#include "text_stretch_blt.h"

namespace harlune {

__attribute__((weak)) BOOL TextStretchBlt(SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*,
                                          POINTL*, RECTL*, RECTL*, POINTL*, ULONG, const ULONG*, BRUSHOBJ*, ULONG,
                                          ULONG) {
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

}  // namespace harlune
