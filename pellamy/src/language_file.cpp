#include "language_file.h"

#include "lrc/lrc_glue.h"

namespace pellamy {

void OpenLanguageFile(HMODULE module) {
  // An empty name asks for the file named like the module itself.
  OpenLrcForModule(module, u"");
}

void CloseLanguageFile() { ReleaseLrcReader(&CurrentLrcFile()); }

std::u16string LookupText(UINT id) {
  CString text;
  if (!LrcLookupString(text, id)) return {};
  return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

}  // namespace pellamy
