// Parsing of INI text with the rules GetPrivateProfileStringW applies.
//
// Internal to the layer: the profile API (profile.cpp) and the machine
// settings (machine_root.cpp) both read files through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::internal {

struct IniEntry {
  std::u16string key;    // trimmed
  std::u16string value;  // trimmed, one pair of enclosing quotes removed
};

struct IniSection {
  std::u16string name;  // trimmed, as written
  std::vector<IniEntry> entries;
};

// Splits INI text into its sections. Lines before the first section header
// belong to no section and are dropped; lines starting with ';' are comments;
// a line without '=' is a key with an empty value. Duplicates are kept in file
// order, so a lookup that takes the first match behaves as Windows does.
std::vector<IniSection> ParseIni(std::u16string_view text);

// Case-insensitive (A-Z only, as the profile API compares) lookups; the first match wins.
const IniSection* FindIniSection(const std::vector<IniSection>& sections, std::u16string_view name);
const IniEntry* FindIniEntry(const IniSection& section, std::u16string_view key);

}  // namespace platform::internal
