// The library's texts: the language file named like the library
// ("Pellamy.lrc" beside Pellamy.so) over the library's own string table.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace pellamy {

// Loads the language file of `module`; a missing or invalid file leaves
// none, and every text comes from the string table.
void OpenLanguageFile(HMODULE module);
// Releases the language file.
void CloseLanguageFile();
// Text `id`: the language file's, else the string table's; empty when
// neither has it.
std::u16string LookupText(UINT id);

}  // namespace pellamy
