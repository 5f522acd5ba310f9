#include "own_module.h"

#include <vector>

#include "platform/kernel/module.h"

namespace brimlet {
namespace {

std::u16string ModuleFileName(HMODULE module) {
  // Grows the buffer until the path fits: GetModuleFileNameW cuts without saying how long the path is.
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size() - 1) return std::u16string(buffer.data(), n);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string g_module_path_for_testing;

}  // namespace

HMODULE OwnModule() { return platform::GetModuleOfAddress(reinterpret_cast<const void*>(&OwnModule)); }

std::u16string OwnModulePath() {
  if (!g_module_path_for_testing.empty()) return g_module_path_for_testing;
  return ModuleFileName(OwnModule());
}

std::u16string ProgramPath() { return ModuleFileName(nullptr); }

namespace testing {
void SetOwnModulePathForTesting(const std::u16string& path) { g_module_path_for_testing = path; }
}  // namespace testing

}  // namespace brimlet
