// Copies between DEVMODEs of different versions and sizes, and the pure part
// of the spooler's DEVMODE conversion.
//
// These work on any DEVMODE by the sizes its header states: the standard
// part is dmSize bytes, the private part the dmDriverExtra bytes right behind
// it. Nothing is read or written past dmSize + dmDriverExtra of either
// record; callers hand buffers that hold at least that much.
#pragma once

#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

namespace driver_common {

// The total size a DEVMODE's header states (dmSize + dmDriverExtra).
inline DWORD DevModeTotalSize(const DEVMODEW& devmode) {
  return static_cast<DWORD>(devmode.dmSize) + devmode.dmDriverExtra;
}

// CopyDevMode copies the smaller of the two standard parts (which takes the
// source's dmSpecVersion) while keeping the destination's dmDriverVersion,
// dmSize and dmDriverExtra, then the smaller of the two private parts into
// the destination's private part. Returns the bytes copied. A record whose
// dmSize does not reach past dmDriverExtra has no header to go by: nothing is
// copied (0).
DWORD CopyDevMode(const DEVMODEW& source, DEVMODEW& destination);

// CopyDevModeLimited: FALSE without a destination or source. Without a
// reference it copies the smaller of the two total sizes byte for byte.
// With one, the destination takes dmSpecVersion and dmSize from whichever of
// reference and source has the smaller dmSize, dmDriverVersion and
// dmDriverExtra from whichever has the smaller dmDriverExtra, and then
// CopyDevMode runs. The destination must hold the reference's total size.
// TRUE when something was copied.
BOOL CopyDevModeLimited(const DEVMODEW* source, const DEVMODEW* reference, DEVMODEW* destination);

// The 3.51 form of the DEVMODE: 188 standard and 8 private bytes.
inline constexpr WORD kDevMode351Size = 188;
inline constexpr WORD kDevMode351Extra = 8;
inline constexpr LONG kDevMode351Total = kDevMode351Size + kDevMode351Extra;

// ConvertDevModeCopy is DrvConvertDevMode for CDM_CONVERT and CDM_CONVERT351,
// with its results and last errors:
//   no size            ERROR_INVALID_PARAMETER, FALSE
//   CDM_CONVERT        with an input, an output and *size holding the output's
//                      dmSize + dmDriverExtra: CopyDevMode, *size that total,
//                      TRUE; else ERROR_INVALID_PARAMETER, FALSE
//   CDM_CONVERT351     *size below 196 or no output: *size 196,
//                      ERROR_INSUFFICIENT_BUFFER, FALSE; else the output is
//                      made a 3.51 record (dmSize 188, version 0x350, extra 8),
//                      filled by CopyDevMode, given dmSpecVersion 0x320, *size
//                      196, TRUE (ERROR_INVALID_PARAMETER, FALSE when nothing
//                      was copied)
//   any other mode     FALSE, last error untouched
// CDM_DRIVER_DEFAULT needs the printer and is the export's own.
BOOL ConvertDevModeCopy(DWORD mode, const DEVMODEW* input, DEVMODEW* output, LONG* size);

}  // namespace driver_common
