#include "driver_common/scoped_library.h"

#include <string>

#include "driver_common/driver_config.h"

namespace driver_common {

ScopedLibrary::ScopedLibrary(std::u16string_view file_name) {
  std::u16string name(file_name);
  WCHAR path[MAX_PATH] = {};
  GetModuleDirPath(name.c_str(), path);
  module_ = LoadLibraryW(path);
}

ScopedLibrary::~ScopedLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace driver_common
