// The linguistic order of a locale, as CompareStringW compares: ICU's
// collation for the locale identifier, so that readings in kana sort in the
// order of the syllabary and letters in the alphabet's order.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/types.h"
#include "platform/base/wide_string.h"

namespace platform::internal {

// -1, 0 or 1; nullopt when the locale identifier names no locale ICU knows.
//
// The strengths follow CompareStringW's flags. Without NORM_IGNORECASE every
// difference counts. With it, letter case is ignored and nothing else: the
// collation compares base letters and accents only, and two texts that are
// equal so are told apart again by their case-folded code points, which keeps
// full-width from half-width and hiragana from katakana (Windows ignores
// those only for NORM_IGNOREWIDTH and NORM_IGNOREKANATYPE).
std::optional<int> CompareLinguistic(LCID locale, bool ignore_case, std::u16string_view a, std::u16string_view b);

}  // namespace platform::internal
