// SpoolWrite: the spool callback the page-image library flushes its PJL
// buffer through, into the job of the PDEV's printer.
#pragma once

#include "platform/base/types.h"

namespace harlune {

// Largest piece handed to one WritePrinter call.
inline constexpr DWORD kSpoolPieceBytes = 0x80000;

// SpoolWrite writes `size` bytes with WritePrinter in pieces of at most
// kSpoolPieceBytes, continuing a piece that was taken only partly. A failing
// WritePrinter (or one that takes nothing) stops the callback at once and
// marks the job as failed in DRVJOBSTATE, so that the rest of the job is not
// reported as printed. Stopping silently would leave the spooler to deliver
// a stream with a hole in it: later flushes of the job write nothing, and
// DrvEndDoc cancels the job and fails.
void SpoolWrite(HANDLE printer, LPVOID data, DWORD size);

}  // namespace harlune
