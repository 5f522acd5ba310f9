// The version text of a language file, as the about boxes show it.
#include <string>

#include "lrc/lrc_reader.h"
#include "lrc_file_layout.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"

namespace {

// "255.255.255.255 !" and its NUL fill it exactly.
inline constexpr std::size_t kVersionTextRoom = 18;

}  // namespace

WCHAR* LrcVersionText(const LrcReaderState* state) {
  auto* block = static_cast<WCHAR*>(LocalAlloc(LPTR, kVersionTextRoom * sizeof(WCHAR)));
  if (block == nullptr) {
    SetLastError(ERROR_OUTOFMEMORY);
    return nullptr;
  }
  std::u16string text = u"-";
  if (state != nullptr && state->file_image != nullptr && state->file_size >= kLrcHeaderSize) {
    text.clear();
    for (std::size_t i = 0; i < 4; ++i) {
      if (i != 0) text += u'.';
      for (char digit : std::to_string(state->file_image[lrc_internal::kVersionOffset + i])) text += digit;
    }
    if ((state->fallback_marker & 1) != 0) text += u" !";
  }
  text.copy(block, kVersionTextRoom - 1);
  return block;
}
