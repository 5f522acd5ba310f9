#include "own_module.h"

#include <mutex>
#include <vector>

#include "platform/kernel/module.h"

namespace trennic {
namespace {

std::mutex g_path_lock;
std::u16string g_path_for_testing;

}  // namespace

HMODULE OwnModule() { return platform::GetModuleOfAddress(reinterpret_cast<const void*>(&OwnModule)); }

std::u16string OwnModulePath() {
  {
    std::lock_guard<std::mutex> lock(g_path_lock);
    if (!g_path_for_testing.empty()) return g_path_for_testing;
  }
  // GetModuleFileNameW cuts a long path without saying how long it is, so the
  // buffer grows until the path fits.
  std::vector<WCHAR> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(OwnModule(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size() - 1) return std::u16string(buffer.data(), length);
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

namespace testing {
void SetOwnModulePathForTesting(const std::u16string& path) {
  std::lock_guard<std::mutex> lock(g_path_lock);
  g_path_for_testing = path;
}
}  // namespace testing

}  // namespace trennic
