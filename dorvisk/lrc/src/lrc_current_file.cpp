// The module's current language file and the lookup of the start-up strings.
#include <string>

#include "lrc/lrc_glue.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"

LrcReaderState*& CurrentLrcFile() {
  static LrcReaderState* current = nullptr;
  return current;
}

BOOL OpenLrcForModule(HMODULE module, std::u16string_view file_name) {
  const std::u16string path = MakeLrcPath(module, file_name);
  ReleaseLrcReader(&CurrentLrcFile());
  LrcReaderState* state = AllocateLrcReaderState();
  if (state == nullptr) {
    SetLastError(ERROR_OUTOFMEMORY);
    return FALSE;
  }
  // An empty path (the module's own could not be had) names no file.
  if (!path.empty() && CLrcReader::LoadFile(state, path.c_str())) {
    CurrentLrcFile() = state;
    return TRUE;
  }
  ReleaseLrcReader(&state);
  return FALSE;
}

BOOL LrcLookupString(CString& text, UINT id) {
  if (CurrentLrcFile() == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
  } else if (WCHAR* found = CLrcReader::FindString(CurrentLrcFile(), id)) {
    text = found;
    LocalFree(found);
    return TRUE;
  }
  return text.LoadString(id);
}
