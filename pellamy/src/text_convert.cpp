/*
 * Converts the exports' texts between the ANSI code page and UTF-16, and moves them in and out of
 * fixed-size record fields. Reading a field stops at its first NUL. Writing zero-fills the field
 * first and copies at most one unit less than its size, so a terminator always fits. AnsiUserInfo
 * and WideUserInfo apply this to the three fields of a user record.
 */
#include "text_convert.h"

#include <algorithm>

#include "platform/base/code_page.h"

namespace pellamy {

std::optional<std::u16string> WideFromAnsi(LPCSTR text) {
  if (text == nullptr) return std::nullopt;
  return platform::AnsiToWide(std::string_view(text));
}

std::u16string_view FieldText(std::span<const WCHAR> field) {
  std::u16string_view text(field.data(), field.size());
  // With no NUL, find gives npos and the min keeps the whole field.
  return text.substr(0, std::min(text.find(u'\0'), text.size()));
}

std::string_view FieldText(std::span<const CHAR> field) {
  std::string_view text(field.data(), field.size());
  return text.substr(0, std::min(text.find('\0'), text.size()));
}

void CopyAnsiIntoField(std::u16string_view text, std::span<CHAR> field) {
  if (field.empty()) return;
  std::fill(field.begin(), field.end(), '\0');
  const std::optional<std::string> ansi = platform::WideToAnsi(text);
  // A text that does not convert leaves the field all zero.
  if (!ansi) return;
  // A 4-byte field keeps at most 3 bytes, and fewer when the third byte would split a double-byte
  // character.
  const std::size_t kept = platform::FitAnsiPrefix(*ansi, field.size() - 1);
  std::copy_n(ansi->begin(), kept, field.begin());
}

void CopyWideIntoField(std::u16string_view text, std::span<WCHAR> field) {
  if (field.empty()) return;
  std::fill(field.begin(), field.end(), u'\0');
  // A 5-unit field keeps at most 4 units. If the 4th kept unit is a high surrogate whose partner
  // would be cut off, only 3 are kept.
  std::size_t kept = std::min(text.size(), field.size() - 1);
  // A surrogate pair is kept whole or not at all.
  if (kept > 0 && kept < text.size() && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  std::copy_n(text.begin(), kept, field.begin());
}

USERINFOA AnsiUserInfo(const USERINFOW& wide) {
  USERINFOA ansi{};
  CopyAnsiIntoField(FieldText(wide.DisplayName), ansi.DisplayName);
  CopyAnsiIntoField(FieldText(wide.UserName), ansi.UserName);
  CopyAnsiIntoField(FieldText(wide.UserGroup), ansi.UserGroup);
  return ansi;
}

std::optional<USERINFOW> WideUserInfo(const USERINFOA& ansi) {
  const auto display = platform::AnsiToWide(FieldText(ansi.DisplayName));
  const auto user = platform::AnsiToWide(FieldText(ansi.UserName));
  const auto group = platform::AnsiToWide(FieldText(ansi.UserGroup));
  // A single field that fails makes the whole record fail, so no record is returned half
  // converted.
  if (!display || !user || !group) return std::nullopt;
  USERINFOW wide{};
  CopyWideIntoField(*display, wide.DisplayName);
  CopyWideIntoField(*user, wide.UserName);
  CopyWideIntoField(*group, wide.UserGroup);
  return wide;
}

}  // namespace pellamy
