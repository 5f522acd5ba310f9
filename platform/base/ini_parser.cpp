#include "ini_parser.h"

#include "platform/base/wide_string.h"

namespace platform::internal {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<IniSection> ParseIni(std::u16string_view text) {
  std::vector<IniSection> sections;
  if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
  while (!text.empty()) {
    std::size_t end = text.find(u'\n');
    std::u16string_view line = Trim(text.substr(0, end));
    text = end == std::u16string_view::npos ? std::u16string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      // The name runs to the first ']'; a header without one takes the rest of the line.
      std::size_t close = line.find(u']');
      sections.push_back({std::u16string(Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1))), {}});
      continue;
    }
    if (sections.empty()) continue;
    std::size_t eq = line.find(u'=');
    IniEntry entry;
    entry.key = std::u16string(Trim(line.substr(0, eq)));
    if (eq != std::u16string_view::npos) {
      std::u16string_view value = Trim(line.substr(eq + 1));
      if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
      }
      entry.value = std::u16string(value);
    }
    sections.back().entries.push_back(std::move(entry));
  }
  return sections;
}

const IniSection* FindIniSection(const std::vector<IniSection>& sections, std::u16string_view name) {
  name = Trim(name);
  for (const auto& section : sections) {
    if (EqualsIgnoreAsciiCase(section.name, name)) return &section;
  }
  return nullptr;
}

const IniEntry* FindIniEntry(const IniSection& section, std::u16string_view key) {
  key = Trim(key);
  for (const auto& entry : section.entries) {
    if (EqualsIgnoreAsciiCase(entry.key, key)) return &entry;
  }
  return nullptr;
}

}  // namespace platform::internal
