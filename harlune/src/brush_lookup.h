// LookupBrush: the colour or realized pattern that a blit's brush stands for.
#pragma once

#include "pdev.h"
#include "platform/gdi/winddi.h"
#include "realized_brush.h"

namespace harlune {

// LookupBrush's answers.
inline constexpr int kBrushNotRealized = 0;  // the brush cannot be realized: the blit draws nothing
inline constexpr int kBrushColourOrHatch = 1;  // a solid colour, no brush, a hatch or a flagged pattern brush
inline constexpr int kBrushOtherPattern = 255;  // any other realized pattern

// LookupBrush gives, for `brush`:
//  - a solid colour (iSolidColor not 0xFFFFFFFF): that colour, result 1;
//  - any other brush: its realization (the one the brush object holds, else
//    BRUSHOBJ_pvGetRbrush, which has the driver realize it): 0 when there is
//    none; else its foreground colour and 1 for a hatch or a pattern-flagged
//    brush, 255 for other patterns;
//  - no brush: black, or white when `rop4` is 256 or above with a low byte
//    other than 0; result 1.
// `realized` is set to the realization, or nullptr.
int LookupBrush(const PDEV& pdev, BRUSHOBJ* brush, ULONG& colour, const RealizedBrush*& realized, ULONG rop4);

}  // namespace harlune
