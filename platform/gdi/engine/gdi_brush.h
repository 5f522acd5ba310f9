// Brushes as the blits read them.
#pragma once

#include <optional>
#include <vector>

#include "platform/gdi/ddi_objects.h"

namespace platform::gdi::internal {

// A brush's pattern in its target's pixel values, rows top first.
struct BrushPattern {
  const std::vector<ULONG>* values = nullptr;
  LONG width = 0;
  LONG height = 0;
};

// The pattern of an engine-made pattern brush; nullopt for a solid brush or
// a brush the engine did not make.
std::optional<BrushPattern> PatternOf(const BRUSHOBJ* brush);

}  // namespace platform::gdi::internal
