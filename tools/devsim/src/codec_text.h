// TakeCodecText: a text the password codec made for devsim, taken out of
// the codec's buffer, which goes back to the codec (QelCodecFree).
#pragma once

#include <optional>
#include <string>

#include "fennor/fennor.h"

extern "C" int QelCodecFree(void* buffer);

namespace devsim {

// The text of a codec call that answered `result` with `out`; nullopt when
// it failed. `out` is freed either way.
inline std::optional<std::string> TakeCodecText(int result, char* out, int out_length) {
  std::optional<std::string> text;
  if (result == FENNOR_SUCCESS && out && out_length >= 0) text.emplace(out, static_cast<std::size_t>(out_length));
  if (out) QelCodecFree(out);
  return text;
}

}  // namespace devsim
