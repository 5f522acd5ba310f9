// Binding the password codec at start-up: "Fennor.dll" from this module's
// own folder, else by its bare name (the loader's search), then its eight
// entry points by name in the order of kCodecEntryNames. The first failure
// is logged as a system error of the start-up unit naming the library or the
// entry point, and leaves nothing loaded.
#pragma once

#include <string_view>

#include "codec.h"
#include "platform/base/types.h"

namespace trennic {

struct CodecLibrary {
  HMODULE module = nullptr;
  CodecEntryPoints entry;
};

// Loads and binds the codec into `library`; FALSE (library empty) on failure.
BOOL LoadCodecLibrary(std::u16string_view module_folder, CodecLibrary& library);
// Frees the library and clears the binding.
void FreeCodecLibrary(CodecLibrary& library);

}  // namespace trennic
