#include "platform/base/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

std::mutex g_lock;
std::function<void(std::u16string_view)> g_sink;

void Emit(std::u16string_view text) {
  std::lock_guard guard(g_lock);
  if (g_sink) {
    g_sink(text);
    return;
  }
  const char* target = std::getenv("NORVANE_DEBUG_OUTPUT");
  if (!target || !*target) return;
  std::string utf8 = Utf16ToUtf8(text);
  if (std::strcmp(target, "stderr") == 0) {
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    return;
  }
  if (std::FILE* file = std::fopen(target, "ae")) {
    std::fwrite(utf8.data(), 1, utf8.size(), file);
    std::fclose(file);
  }
}

}  // namespace

namespace testing {
void SetDebugOutputSinkForTesting(std::function<void(std::u16string_view)> sink) {
  std::lock_guard guard(g_lock);
  g_sink = std::move(sink);
}
}  // namespace testing

}  // namespace platform

extern "C" void WINAPI OutputDebugStringW(LPCWSTR text) {
  if (text) platform::Emit(platform::WideView(text));
}

extern "C" void WINAPI OutputDebugStringA(LPCSTR text) {
  if (text) platform::Emit(platform::AnsiToWide(text).value_or(std::u16string()));
}
