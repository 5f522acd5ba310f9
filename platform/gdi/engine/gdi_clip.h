// Clip regions as the blits read them.
#pragma once

#include <optional>
#include <vector>

#include "platform/gdi/ddi_objects.h"

namespace platform::gdi::internal {

// The parts of `target` that a clip lets through, as disjoint rectangles:
// the target itself (no clip or DC_TRIVIAL), the target cut to rclBounds
// (DC_RECT), or the target cut to each rectangle of an engine-made complex
// region. nullopt for a complex clip the engine did not make (its
// rectangles cannot be read).
std::optional<std::vector<RECTL>> ClipTarget(const CLIPOBJ* clip, const RECTL& target);

}  // namespace platform::gdi::internal
