#include "module_file_name.h"

#include <vector>

#include "platform/kernel/module.h"

namespace classlib_internal {

CStringW ModuleFileName(HINSTANCE module) {
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return CStringW();
    if (length < buffer.size() - 1) return CStringW(buffer.data(), static_cast<int>(length));
    if (buffer.size() >= 32768) return CStringW();
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace classlib_internal
