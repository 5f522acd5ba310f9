// Engine surfaces: bitmaps the engine or the driver holds the bits of, and
// device surfaces whose driver draws them.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/ddi_objects.h"

namespace platform::gdi::internal {

struct Surface {
  SURFOBJ object{};
  std::vector<BYTE> own_bits;  // the rows, when the engine allocated them
  FLONG hooks = 0;             // EngAssociateSurface's HOOK_* flags
  bool banding = false;        // EngMarkBandingSurface
};

std::shared_ptr<Surface> FindSurface(HSURF surface);

}  // namespace platform::gdi::internal
