#include "classlib/cstring.h"

#include <cstdint>

#include "platform/base/code_page.h"

namespace classlib_internal {
namespace {

// The C runtime fixes its multi-byte code page when a program starts; this
// library does the same at its first use, so one string operation never sees
// two code pages.
UINT LibraryCodePage() {
  static const UINT code_page = GetACP();
  return code_page;
}

// Lead bytes of code page 932 (Shift_JIS as Windows lays it out); the other
// supported code pages have none: 1252 and 20127 are single-byte, and UTF-8
// never has an ASCII byte inside a longer character.
bool IsLeadByte(UINT code_page, unsigned char byte) {
  return code_page == 932 && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
}

}  // namespace

std::size_t AnsiCharSize(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && IsLeadByte(LibraryCodePage(), static_cast<unsigned char>(text[at])) ? 2 : 1;
}

std::string AnsiFromWide(std::u16string_view text) {
  return platform::WideToAnsi(text, LibraryCodePage()).value_or(std::string());
}

std::u16string WideFromAnsi(std::string_view text) {
  return platform::AnsiToWide(text, LibraryCodePage()).value_or(std::u16string());
}

}  // namespace classlib_internal

namespace {

constexpr bool IsSpace(std::uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr std::uint32_t FoldAscii(std::uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 0x20 : c; }

// The code of the character at text[at] for case-insensitive comparison, and
// the position behind it.
std::uint32_t FoldedCodeAt(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (classlib_internal::AnsiCharSize(text, at) == 2) {
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    at += 2;
    return static_cast<std::uint32_t>(lead) << 8 | trail;
  }
  ++at;
  return FoldAscii(lead);
}
std::uint32_t FoldedCodeAt(std::u16string_view text, std::size_t& at) { return FoldAscii(text[at++]); }

}  // namespace

template <class Char>
int CStringT<Char>::CompareNoCase(PCXSTR psz) const {
  const View a = GetView();
  const View b = ViewOf(psz);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t ca = FoldedCodeAt(a, i);
    const std::uint32_t cb = FoldedCodeAt(b, j);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

template <class Char>
std::size_t CStringT<Char>::FindAtCharStart(View needle, std::size_t start) const {
  const View text = GetView();
  if (needle.empty()) return start;
  for (std::size_t at = 0; at < text.size(); at += CharSizeAt(at)) {
    if (at >= start && text.substr(at).starts_with(needle)) return at;
  }
  return View::npos;
}

template <class Char>
int CStringT<Char>::Find(Char ch, int iStart) const {
  if (iStart < 0 || iStart >= GetLength()) return -1;
  for (std::size_t at = 0; at < m_str.size(); at += CharSizeAt(at)) {
    if (at >= static_cast<std::size_t>(iStart) && CharSizeAt(at) == 1 && m_str[at] == ch) return static_cast<int>(at);
  }
  return -1;
}

template <class Char>
int CStringT<Char>::Find(PCXSTR pszSub, int iStart) const {
  if (pszSub == nullptr || iStart < 0 || iStart > GetLength()) return -1;
  const std::size_t at = FindAtCharStart(View(pszSub), static_cast<std::size_t>(iStart));
  return at == View::npos ? -1 : static_cast<int>(at);
}

template <class Char>
int CStringT<Char>::ReverseFind(Char ch) const {
  int found = -1;
  for (std::size_t at = 0; at < m_str.size(); at += CharSizeAt(at)) {
    if (CharSizeAt(at) == 1 && m_str[at] == ch) found = static_cast<int>(at);
  }
  return found;
}

template <class Char>
int CStringT<Char>::Replace(Char chOld, Char chNew) {
  if (chOld == chNew) return 0;
  int count = 0;
  for (std::size_t at = 0; at < m_str.size(); at += CharSizeAt(at)) {
    if (CharSizeAt(at) == 1 && m_str[at] == chOld) {
      m_str[at] = chNew;
      ++count;
    }
  }
  return count;
}

template <class Char>
int CStringT<Char>::Replace(PCXSTR pszOld, PCXSTR pszNew) {
  const View old_text = ViewOf(pszOld);
  const View new_text = ViewOf(pszNew);
  if (old_text.empty()) return 0;
  const View text = GetView();
  Storage result;
  int count = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.substr(at).starts_with(old_text)) {
      result.append(new_text.data(), new_text.size());
      at += old_text.size();
      ++count;
    } else {
      const std::size_t size = CharSizeAt(at);
      result.append(text.data() + at, size);
      at += size;
    }
  }
  if (count > 0) m_str.swap(result);
  return count;
}

template <class Char>
CStringT<Char>& CStringT<Char>::MakeUpper() {
  for (std::size_t at = 0; at < m_str.size(); at += CharSizeAt(at)) {
    if (CharSizeAt(at) == 1 && m_str[at] >= Char('a') && m_str[at] <= Char('z')) m_str[at] = Char(m_str[at] - 0x20);
  }
  return *this;
}

template <class Char>
CStringT<Char>& CStringT<Char>::MakeLower() {
  for (std::size_t at = 0; at < m_str.size(); at += CharSizeAt(at)) {
    if (CharSizeAt(at) == 1 && m_str[at] >= Char('A') && m_str[at] <= Char('Z')) m_str[at] = Char(m_str[at] + 0x20);
  }
  return *this;
}

template <class Char>
CStringT<Char>& CStringT<Char>::TrimLeft() {
  std::size_t at = 0;
  while (at < m_str.size() && CharSizeAt(at) == 1 && IsSpace(static_cast<std::uint32_t>(m_str[at]))) ++at;
  m_str.erase(0, at);
  return *this;
}

template <class Char>
CStringT<Char>& CStringT<Char>::TrimRight() {
  // Walks from the start: only the walk tells a trail byte from a single byte.
  std::size_t keep = 0;
  for (std::size_t at = 0; at < m_str.size();) {
    const std::size_t size = CharSizeAt(at);
    if (size != 1 || !IsSpace(static_cast<std::uint32_t>(m_str[at]))) keep = at + size;
    at += size;
  }
  m_str.resize(keep);
  return *this;
}

template class CStringT<char>;
template class CStringT<char16_t>;
