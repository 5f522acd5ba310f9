// CString: CStringA (ANSI text in the machine's ANSI code page) and CStringW
// (UTF-16), with MFC's semantics for the members the modules call.
//
// CString is CStringW, because the platform's TCHAR is wide (LPTSTR is
// LPWSTR); a module built for ANSI text (the device-command library) names
// CStringA.
//
// Semantics kept from MFC:
//   * A string holds any characters, zero included; GetLength() counts them,
//     and the text is always terminated behind them.
//   * A null pointer given as text reads as the empty string.
//   * Mid/Left/Right clamp their arguments: a negative start or count counts
//     as 0, a count past the end stops at the end, a start past the end gives
//     an empty string. They count characters of the string's own width
//     (bytes for CStringA), never double-byte characters.
//   * GetAt, SetAt and operator[] outside 0..GetLength()-1, a negative
//     length given to a constructor, GetBuffer or GetBufferSetLength, and a
//     length given to ReleaseBuffer or Truncate beyond the buffer throw
//     CInvalidArgException*, as MFC's ENSURE checks do.
//   * Memory that cannot be had throws CMemoryException*.
//   * GetBuffer(n) returns a buffer of at least n characters and a
//     terminator, holding the present text; the length is settled by
//     ReleaseBuffer(): with -1 it is the length up to the first zero, else
//     the length given. No other member is used between the two.
//   * Find(ch, start) is -1 for a start outside the string; Find(text,
//     start) for a start past the end; an empty text is found at the start.
//   * LoadString (CStringW) reads string nID of a module's string table: of
//     the module state's resource handle (AfxGetResourceHandle(): the module's
//     own, or NULL, the program's, in a program), or of the hInstance given.
//     TRUE when the table has it; FALSE leaves the string as it was. It is
//     defined here, inline, so that only a module that calls it needs
//     libplatform_user.so, where string tables are read.
//   * Format and AppendFormat go through the platform's one formatter
//     (platform/base/format.h): a literal format is checked against its
//     arguments at compile time; a format known only at run time is passed as
//     platform::RuntimeFormat(text). A CString argument formats as its text.
//
// ANSI text is multi-byte: in code page 932 a lead byte and the byte after it
// are one character. The searching, replacing, trimming, case and
// case-insensitive members of CStringA step over double-byte characters
// whole, as MFC's _mbs functions do, so a trail byte that equals an ASCII
// character is never taken for it. The code page is the machine's ANSI code
// page, read once at the first use (the C runtime fixes its multi-byte code
// page at start-up in the same way).
//
// Case. MakeUpper, MakeLower and CompareNoCase change or ignore the case of
// the ASCII letters A-Z and a-z, as the C runtime does in its "C" locale;
// double-byte characters compare by their code (lead byte × 256 + trail
// byte). Compare is ordinal, unit by unit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "classlib/afx_allocator.h"
#include "platform/base/format.h"
#include "platform/base/types.h"

[[noreturn]] void AfxThrowInvalidArgException();
HINSTANCE AfxGetResourceHandle();
// The window library's string-table read (platform/user/resource.h), declared
// here alone so that the class needs none of that library's other headers.
extern "C" int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

namespace classlib_internal {

// The width in bytes (1 or 2) of the ANSI character at text[at], by the lead
// bytes of the machine's ANSI code page; a lead byte at the end of the text
// counts as one byte.
std::size_t AnsiCharSize(std::string_view text, std::size_t at);

// Conversions between the two widths through the machine's ANSI code page;
// characters the code page lacks become '?', undecodable bytes the code
// page's default character.
std::string AnsiFromWide(std::u16string_view text);
std::u16string WideFromAnsi(std::string_view text);

template <class Char>
struct FormatStringOf;
template <>
struct FormatStringOf<char> {
  template <class... Args>
  using type = platform::AnsiFormatString<Args...>;
};
template <>
struct FormatStringOf<char16_t> {
  template <class... Args>
  using type = platform::WideFormatString<Args...>;
};

}  // namespace classlib_internal

template <class Char>
class CStringT {
  static_assert(std::is_same_v<Char, char> || std::is_same_v<Char, char16_t>);

 public:
  using XCHAR = Char;
  using PXSTR = Char*;
  using PCXSTR = const Char*;
  using YCHAR = std::conditional_t<std::is_same_v<Char, char>, char16_t, char>;
  using PCYSTR = const YCHAR*;
  using View = std::basic_string_view<Char>;

  CStringT() = default;
  CStringT(const CStringT&) = default;
  CStringT(CStringT&&) noexcept = default;
  CStringT(PCXSTR psz) { Assign(ViewOf(psz)); }
  CStringT(PCXSTR pch, int nLength) {
    if (nLength < 0 || (pch == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    Assign(View(pch ? pch : EmptyText(), static_cast<std::size_t>(nLength)));
  }
  explicit CStringT(Char ch, int nRepeat = 1) {
    if (nRepeat > 0) m_str.assign(static_cast<std::size_t>(nRepeat), ch);
  }
  explicit CStringT(View text) { Assign(text); }
  // Text of the other width, converted through the ANSI code page.
  explicit CStringT(PCYSTR psz) { AssignOther(std::basic_string_view<YCHAR>(psz ? psz : OtherEmptyText())); }
  explicit CStringT(const CStringT<YCHAR>& other) { AssignOther(other.GetView()); }

  CStringT& operator=(const CStringT&) = default;
  CStringT& operator=(CStringT&&) noexcept = default;
  CStringT& operator=(PCXSTR psz) {
    Assign(ViewOf(psz));
    return *this;
  }
  CStringT& operator=(Char ch) {
    m_str.assign(1, ch);
    return *this;
  }

  CStringT& operator+=(const CStringT& other) {
    m_str.append(other.m_str);
    return *this;
  }
  CStringT& operator+=(PCXSTR psz) {
    const View text = ViewOf(psz);
    m_str.append(text.data(), text.size());
    return *this;
  }
  CStringT& operator+=(Char ch) {
    m_str.push_back(ch);
    return *this;
  }
  // Appends `nLength` characters of `pch` (which need not be terminated).
  void Append(PCXSTR pch, int nLength) {
    if (nLength < 0 || (pch == nullptr && nLength > 0)) AfxThrowInvalidArgException();
    if (nLength > 0) m_str.append(pch, static_cast<std::size_t>(nLength));
  }

  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }

  PCXSTR GetString() const { return m_str.c_str(); }
  operator PCXSTR() const { return m_str.c_str(); }
  operator View() const { return GetView(); }
  View GetView() const { return View(m_str.data(), m_str.size()); }

  Char GetAt(int iChar) const {
    CheckIndex(iChar);
    return m_str[static_cast<std::size_t>(iChar)];
  }
  Char operator[](int iChar) const { return GetAt(iChar); }
  void SetAt(int iChar, Char ch) {
    CheckIndex(iChar);
    m_str[static_cast<std::size_t>(iChar)] = ch;
  }

  // Ordinal comparison: negative, 0 or positive.
  int Compare(PCXSTR psz) const {
    const int order = GetView().compare(ViewOf(psz));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  int CompareNoCase(PCXSTR psz) const;

  CStringT Mid(int iFirst) const { return Mid(iFirst, GetLength() - std::max(iFirst, 0)); }
  CStringT Mid(int iFirst, int nCount) const {
    const std::int64_t length = GetLength();
    std::int64_t first = std::max(iFirst, 0);
    std::int64_t count = std::max(nCount, 0);
    if (first >= length) return CStringT();
    count = std::min(count, length - first);
    return CStringT(GetView().substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
  }
  CStringT Left(int nCount) const { return Mid(0, nCount); }
  CStringT Right(int nCount) const {
    const int count = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - count, count);
  }

  int Find(Char ch, int iStart = 0) const;
  int Find(PCXSTR pszSub, int iStart = 0) const;
  int ReverseFind(Char ch) const;

  // The number of replacements made.
  int Replace(Char chOld, Char chNew);
  int Replace(PCXSTR pszOld, PCXSTR pszNew);

  CStringT& MakeUpper();
  CStringT& MakeLower();

  // White space: blank, tab, line feed, vertical tab, form feed, carriage return.
  CStringT& Trim() { return TrimRight().TrimLeft(); }
  CStringT& TrimLeft();
  CStringT& TrimRight();

  // Cuts the string to nNewLength characters (at most its length).
  void Truncate(int nNewLength) {
    if (nNewLength < 0 || nNewLength > GetLength()) AfxThrowInvalidArgException();
    m_str.resize(static_cast<std::size_t>(nNewLength));
  }

  PXSTR GetBuffer() { return m_str.data(); }
  PXSTR GetBuffer(int nMinBufferLength) {
    if (nMinBufferLength < 0) AfxThrowInvalidArgException();
    if (static_cast<std::size_t>(nMinBufferLength) > m_str.size()) m_str.resize(static_cast<std::size_t>(nMinBufferLength));
    return m_str.data();
  }
  PXSTR GetBufferSetLength(int nLength) {
    if (nLength < 0) AfxThrowInvalidArgException();
    m_str.resize(static_cast<std::size_t>(nLength));
    return m_str.data();
  }
  BOOL LoadString(UINT nID);
  BOOL LoadString(HINSTANCE hInstance, UINT nID);

  void ReleaseBuffer(int nNewLength = -1) {
    if (nNewLength < 0) {
      m_str.resize(std::char_traits<Char>::length(m_str.c_str()));
    } else {
      if (static_cast<std::size_t>(nNewLength) > m_str.size()) AfxThrowInvalidArgException();
      m_str.resize(static_cast<std::size_t>(nNewLength));
    }
  }

  template <class... Args>
  void Format(typename classlib_internal::FormatStringOf<Char>::template type<Args...> format, const Args&... args) {
    Assign(FormatText<Args...>(format, args...));
  }
  template <class... Args>
  void AppendFormat(typename classlib_internal::FormatStringOf<Char>::template type<Args...> format,
                    const Args&... args) {
    const auto text = FormatText<Args...>(format, args...);
    m_str.append(text.data(), text.size());
  }

  friend CStringT operator+(const CStringT& a, const CStringT& b) { return Concat(a.GetView(), b.GetView()); }
  friend CStringT operator+(const CStringT& a, PCXSTR b) { return Concat(a.GetView(), ViewOf(b)); }
  friend CStringT operator+(PCXSTR a, const CStringT& b) { return Concat(ViewOf(a), b.GetView()); }
  friend CStringT operator+(const CStringT& a, Char b) { return Concat(a.GetView(), View(&b, 1)); }
  friend bool operator==(const CStringT& a, const CStringT& b) { return a.GetView() == b.GetView(); }
  friend bool operator==(const CStringT& a, PCXSTR b) { return a.GetView() == ViewOf(b); }
  friend bool operator==(PCXSTR a, const CStringT& b) { return ViewOf(a) == b.GetView(); }
  friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
  friend bool operator!=(const CStringT& a, PCXSTR b) { return !(a == b); }
  friend bool operator!=(PCXSTR a, const CStringT& b) { return !(a == b); }

 private:
  using Storage = std::basic_string<Char, std::char_traits<Char>, AfxAllocator<Char>>;

  template <class C>
  static constexpr const C* EmptyOf() {
    if constexpr (std::is_same_v<C, char>)
      return "";
    else
      return u"";
  }
  static constexpr PCXSTR EmptyText() { return EmptyOf<Char>(); }
  static constexpr PCYSTR OtherEmptyText() { return EmptyOf<YCHAR>(); }
  static View ViewOf(PCXSTR psz) { return psz ? View(psz) : View(); }

  void Assign(View text) { m_str.assign(text.data(), text.size()); }
  static CStringT Concat(View a, View b) {
    CStringT result(a);
    result.m_str.append(b.data(), b.size());
    return result;
  }
  void AssignOther(std::basic_string_view<YCHAR> text) {
    try {
      if constexpr (std::is_same_v<Char, char>)
        Assign(classlib_internal::AnsiFromWide(text));
      else
        Assign(classlib_internal::WideFromAnsi(text));
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
  }
  void CheckIndex(int iChar) const {
    if (iChar < 0 || iChar >= GetLength()) AfxThrowInvalidArgException();
  }

  // The platform's formatter allocates with the standard allocator; its
  // failure is this library's memory exception.
  template <class... Args>
  static std::basic_string<Char> FormatText(
      typename classlib_internal::FormatStringOf<Char>::template type<Args...> format, const Args&... args) {
    try {
      if constexpr (std::is_same_v<Char, char>)
        return platform::FormatAnsi<Args...>(format, args...);
      else
        return platform::FormatWide<Args...>(format, args...);
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
  }

  // Where each character starts: every unit for wide text, the lead bytes
  // and single bytes for ANSI text.
  std::size_t CharSizeAt(std::size_t at) const {
    if constexpr (std::is_same_v<Char, char>)
      return classlib_internal::AnsiCharSize(GetView(), at);
    else
      return 1;
  }
  // The position of `needle` at or after `start`, at a character start, or npos.
  std::size_t FindAtCharStart(View needle, std::size_t start) const;

  Storage m_str;
};

using CStringA = CStringT<char>;
using CStringW = CStringT<char16_t>;
using CString = CStringW;

template <>
inline BOOL CStringW::LoadString(HINSTANCE hInstance, UINT nID) {
  // The read-only form points into the resource itself: no buffer to guess.
  LPCWSTR text = nullptr;
  const int length = LoadStringW(hInstance, nID, reinterpret_cast<LPWSTR>(&text), 0);
  if (length <= 0 || text == nullptr) return FALSE;
  Assign(View(text, static_cast<std::size_t>(length)));
  return TRUE;
}
template <>
inline BOOL CStringW::LoadString(UINT nID) {
  return LoadString(AfxGetResourceHandle(), nID);
}

extern template class CStringT<char>;
extern template class CStringT<char16_t>;
