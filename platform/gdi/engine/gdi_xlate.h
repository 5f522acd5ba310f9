// The engine's colour translations, as the blits use them.
#pragma once

#include <functional>

#include "platform/gdi/engine_objects.h"

namespace platform::gdi::internal {

// A translation resolved once per call: the engine's own XLATEOBJs by their
// palettes, any other by its public fields (its table, else unchanged).
class Translator {
 public:
  explicit Translator(XLATEOBJ* xlate);
  ULONG operator()(ULONG value) const;

 private:
  const ColorTranslation::Impl* engine_ = nullptr;
  const ULONG* table_ = nullptr;
  ULONG entries_ = 0;
  // Neighbouring pixels mostly repeat a colour: the last answer is kept, so
  // a search of an indexed destination runs once per run of equal pixels.
  mutable bool cached_ = false;
  mutable ULONG cached_in_ = 0;
  mutable ULONG cached_out_ = 0;
};

}  // namespace platform::gdi::internal
