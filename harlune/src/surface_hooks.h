// The surface rules other hooks and the tests share.
#pragma once

#include "pdev.h"
#include "platform/gdi/winddi.h"

namespace harlune {

// The drawing calls the driver takes on its surface (0x4FB): bit blits,
// stretching, text, paint, the three path calls and copies.
inline constexpr FLONG kSurfaceHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH |
                                       HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
static_assert(kSurfaceHooks == 0x4FB);

// UsesBanding holds when the PDEV takes the zoom setting (it does not
// compute it) and the Paint flag is off: one band per page.
bool UsesBanding(const PDEV& pdev);

}  // namespace harlune
