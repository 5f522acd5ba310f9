// The plug-in's text sources, chosen once when the module is loaded: its
// language file when that loads and passes its checks, else the resource
// library Gorlet when that loads, else none. The module's own string table
// answers whatever the chosen source cannot (ui_text.h). The sources live
// until the module is unloaded; they are module-wide and unguarded, as the
// plug-in runs no threads of its own.
#pragma once

#include <string_view>

#include "lrc/lrc_reader.h"
#include "platform/base/types.h"

namespace caddow {

// OpenTextSources opens the sources of `module`: the language file named like
// the module with the extension "lrc", in its folder, and "Gorlet.dll" from
// the plug-in's folder. A language file that fails to load is dropped
// silently; so is a missing Gorlet.
void OpenTextSources(HMODULE module);
// The same, with the language file and the resource library named.
void OpenTextSourcesAt(std::u16string_view language_file, std::u16string_view resource_library);

// CloseTextSources unloads Gorlet and frees the language file's reader and
// its file image.
void CloseTextSources();

// The open sources: the language file's reader, or Gorlet's module, or
// neither (null). At most one of the two is open.
LrcReaderState* LanguageFile();
HMODULE ResourceLibrary();
bool HasTextSource();

}  // namespace caddow
