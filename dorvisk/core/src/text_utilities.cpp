/*
 * Converts between ANSI-code-page text, UTF-16 CString and NUL-terminated UTF-8 bytes, and finds a
 * pattern in UTF-16 text without regard to ASCII case. Empty input and failed conversions give an
 * empty result or null, never an error.
 */
#include "dorvisk/text_utilities.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/base/code_page.h"
#include "platform/base/unicode.h"

CString AnsiToText(const char* ansi) {
  if (ansi == nullptr || *ansi == '\0') return CString();
  const std::optional<std::u16string> wide = platform::AnsiToWide(ansi);
  return wide ? CString(std::u16string_view(*wide)) : CString();
}

// The returned count includes the trailing zero. For example, "ab" gives the bytes a, b, 0 and
// returns 3. A return of 0 means the text was empty or strict conversion refused it, and bytes is
// left empty.
int TextToUtf8(const CString& text, CArray<BYTE, BYTE>& bytes) {
  bytes.RemoveAll();
  if (text.IsEmpty()) return 0;
  const std::optional<std::string> utf8 = platform::Utf16ToUtf8Strict(text.GetView());
  if (!utf8) return 0;
  bytes.SetSize(static_cast<INT_PTR>(utf8->size() + 1));
  std::memcpy(bytes.GetData(), utf8->data(), utf8->size());
  bytes[static_cast<INT_PTR>(utf8->size())] = 0;
  return static_cast<int>(bytes.GetSize());
}

const char16_t* FindTextNoCase(const char16_t* text, const char16_t* pattern) {
  if (text == nullptr || pattern == nullptr) return nullptr;
  // Only a-z fold to A-Z; every other character must match exactly.
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  const std::u16string_view haystack(text);
  const std::u16string_view needle(pattern);
  if (haystack.size() < needle.size()) return nullptr;
  for (std::size_t at = 0; at + needle.size() <= haystack.size(); ++at) {
    std::size_t i = 0;
    while (i < needle.size() && fold(haystack[at + i]) == fold(needle[i])) ++i;
    // An empty pattern matches at once, so text itself is returned.
    if (i == needle.size()) return text + at;
  }
  return nullptr;
}
