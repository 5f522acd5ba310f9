// The answers of DrvEscape, apart from finding the PDEV: which escapes the
// driver supports, the copy count, the technology name.
#pragma once

#include "platform/base/types.h"

namespace harlune {

inline constexpr ULONG QUERYESCSUPPORT = 8;
inline constexpr ULONG SETCOPYCOUNT = 17;
inline constexpr ULONG GETTECHNOLOGY = 20;

// AnswerEscape runs escape `escape` with its input and output; `copy_count`
// is the PDEV's copy count, which SETCOPYCOUNT sets (the count is not used
// for output: copies come from the settings). The result is DrvEscape's.
ULONG AnswerEscape(ULONG escape, ULONG in_size, const void* in, ULONG out_size, void* out, DWORD& copy_count);

}  // namespace harlune
