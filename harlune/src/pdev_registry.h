// Where every hook finds its PDEV. GDI hands the driver back whatever it
// keeps in SURFOBJ.dhpdev; the driver only trusts a pointer it made itself
// and that is still alive, and only then reads its tags.
#pragma once

#include "pdev.h"
#include "platform/gdi/winddi.h"

namespace harlune {

// NewPdev allocates a zeroed PDEV with its tags and size and records it as
// alive; nullptr when the memory cannot be had.
PDEV* NewPdev();

// FreePdev forgets and frees a PDEV made by NewPdev (nullptr is ignored).
void FreePdev(PDEV* pdev);

// IsLivePdev holds for a PDEV made by NewPdev and not yet freed.
bool IsLivePdev(const void* pdev);

// PdevOfHandle is the PDEV GDI hands a hook as dhpdev: one of ours, alive,
// with its tags and size; nullptr otherwise.
PDEV* PdevOfHandle(DHPDEV dhpdev);

// ValidatePdev is the first step of every hook: the surface's PDEV must be
// one of ours, carry "Slot", "SDEV" and its own size, and GDI must not be
// aborting the job (EngCheckAbort: then flag bit 31 is set and the hook
// fails). The PDEV remembers the surface. A surface without bits of its own
// yet is pointed at the page buffer, so that what the engine draws itself
// lands on the sheet.
PDEV* ValidatePdev(SURFOBJ* surface);

// PdevOfSurface finds the PDEV as ValidatePdev does but without the abort
// check or any change to the surface: for the hooks that must still end a
// job GDI is aborting.
PDEV* PdevOfSurface(SURFOBJ* surface);

}  // namespace harlune
