// The entries with fixed answers: the user-mode query, DrvDrawEscape,
// DrvSetPalette and DrvDitherColor (every colour is halftoned by the engine).
#include "driver_hooks.h"
#include "platform/base/last_error.h"

// DrvQueryDriverInfo answers only DRVQUERY_USERMODE: the driver runs in user
// mode. The needed size is told before the buffer is checked.
HARLUNE_EXPORT BOOL WINAPI DrvQueryDriverInfo(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded) {
  if (dwMode != DRVQUERY_USERMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcbNeeded != nullptr) *pcbNeeded = sizeof(DWORD);
  if (pBuffer == nullptr || cbBuf < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(pBuffer) = TRUE;
  return TRUE;
}

HARLUNE_EXPORT ULONG WINAPI DrvDrawEscape(SURFOBJ* /*pso*/, ULONG /*iEsc*/, CLIPOBJ* /*pco*/, RECTL* /*prcl*/,
                                          ULONG /*cjIn*/, PVOID /*pvIn*/) {
  return 0xFFFFFFFF;
}

HARLUNE_EXPORT BOOL WINAPI DrvSetPalette(DHPDEV /*dhpdev*/, PALOBJ* /*ppalo*/, FLONG /*fl*/, ULONG /*iStart*/,
                                         ULONG /*cColors*/) {
  return FALSE;
}

HARLUNE_EXPORT ULONG WINAPI DrvDitherColor(DHPDEV /*dhpdev*/, ULONG /*iMode*/, ULONG /*rgb*/, ULONG* /*pul*/) {
  return DCR_HALFTONE;
}
