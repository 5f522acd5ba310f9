// A library loaded for one operation: the plug-ins load the authentication
// library, the password codec and the SNMP library by full path from their own
// folder for each use, bind the few exports they need by name and free the
// library again before they return, on every path.
#pragma once

#include <string_view>

#include "platform/base/types.h"
#include "platform/kernel/module.h"

namespace driver_common {

class ScopedLibrary {
 public:
  // Loads `file_name` (for example u"Pellamy.dll") from the plug-in's folder.
  explicit ScopedLibrary(std::u16string_view file_name);
  ~ScopedLibrary();
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // The export `name` as a function of type Proc, or null when the library
  // did not load or lacks it.
  template <typename Proc>
  Proc Bind(const char* name) const {
    if (module_ == nullptr) return nullptr;
    return reinterpret_cast<Proc>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace driver_common
