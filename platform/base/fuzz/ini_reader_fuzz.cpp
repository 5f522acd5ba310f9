// libFuzzer target: any bytes, taken as UTF-16LE text as a profile file with
// a byte-order mark decodes, through the INI reader and the lookups the
// profile calls make on what it returns. Every section and entry must hold
// text that was in the input, trimmed as the reader promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ini_parser.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

void CheckTrimmed(std::u16string_view text) {
  if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const auto sections = platform::internal::ParseIni(text);
  for (const auto& section : sections) {
    CheckTrimmed(section.name);
    if (section.name.size() > text.size()) std::abort();
    if (platform::internal::FindIniSection(sections, section.name) == nullptr) std::abort();
    for (const auto& entry : section.entries) {
      CheckTrimmed(entry.key);
      if (entry.key.size() + entry.value.size() > text.size()) std::abort();
      if (platform::internal::FindIniEntry(section, entry.key) == nullptr) std::abort();
    }
  }
  return 0;
}
