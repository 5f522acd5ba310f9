// The help topics of the property pages' controls: the map HTML Help reads
// for a control's popup, and the lookup of one control's topic.
#pragma once

#include <array>
#include <cstddef>

#include "platform/base/types.h"

namespace caddow {

// HelpTopicMap: pairs {control id, topic id}, flat as HTML Help reads them,
// ending with the pair {0, 0}.
inline constexpr std::size_t kHelpTopicPairs = 139;
extern const std::array<DWORD, 2 * (kHelpTopicPairs + 1)> HelpTopicMap;

// HelpTopicOf is the topic of `control_id` (the first pair that names it), or
// 0 when the map has none; 0 is never a control's id.
DWORD HelpTopicOf(int control_id);

}  // namespace caddow
