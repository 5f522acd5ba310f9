#include "language_file.h"

#include <array>

#include "platform/user/resource.h"

namespace pellamy {
namespace {

HMODULE g_module = nullptr;

}  // namespace

void OpenLanguageFile(HMODULE module) { g_module = module; }

void CloseLanguageFile() { g_module = nullptr; }

std::u16string LookupText(UINT id) {
  std::array<WCHAR, 1024> text{};
  const int length = LoadStringW(g_module, id, text.data(), static_cast<int>(text.size()));
  return length > 0 ? std::u16string(text.data(), static_cast<std::size_t>(length)) : std::u16string();
}

}  // namespace pellamy
