#include "platform/base/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

// iconv writes UTF-16LE, which is char16_t as it lies in memory only here.
static_assert(std::endian::native == std::endian::little);

struct ByteRange {
  unsigned char first;
  unsigned char last;
};

// Shift_JIS as code page 932 lays it out: a lead byte opens a two-byte character
// whose second byte lies in the trail ranges.
constexpr ByteRange kShiftJisLeadBytes[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
constexpr ByteRange kShiftJisTrailBytes[] = {{0x40, 0x7E}, {0x80, 0xFC}};

// Code page 1252's unassigned bytes, which Windows maps to the C1 controls of
// the same value in both directions; iconv's table rejects them.
constexpr char16_t k1252PassThrough[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

struct CodePage {
  UINT id;
  const char* iconv_name;  // null: UTF-8, converted by platform/unicode.h
  std::span<const ByteRange> lead_bytes;
  std::span<const ByteRange> trail_bytes;
  std::span<const char16_t> pass_through;
  char16_t unicode_default;  // what undecodable input becomes
  DWORD to_wide_flags;       // the flags MultiByteToWideChar takes
  DWORD to_narrow_flags;     // the flags WideCharToMultiByte takes
};

constexpr DWORD kMbFlags = MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;

constexpr CodePage kCodePages[] = {
    {932, "CP932", kShiftJisLeadBytes, kShiftJisTrailBytes, {}, u'\u30FB', kMbFlags, WC_NO_BEST_FIT_CHARS},
    {1252, "CP1252", {}, {}, k1252PassThrough, u'?', kMbFlags, WC_NO_BEST_FIT_CHARS},
    {20127, "ASCII", {}, {}, {}, u'?', kMbFlags, WC_NO_BEST_FIT_CHARS},
    {CP_UTF8, nullptr, {}, {}, {}, u'\uFFFD', MB_ERR_INVALID_CHARS, WC_ERR_INVALID_CHARS},
};
constexpr UINT kDefaultAnsiCodePage = 932;

bool InRanges(std::span<const ByteRange> ranges, unsigned char byte) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const ByteRange& r) { return byte >= r.first && byte <= r.last; });
}

bool PassesThrough(const CodePage& page, char32_t cp) {
  return std::find(page.pass_through.begin(), page.pass_through.end(), cp) != page.pass_through.end();
}

const CodePage* FindListed(UINT id) {
  for (const CodePage& page : kCodePages) {
    if (page.id == id) return &page;
  }
  return nullptr;
}

UINT AnsiCodePage() {
  UINT configured = ReadMachineSettings().ansi_code_page;
  return FindListed(configured) ? configured : kDefaultAnsiCodePage;
}

// The code page a caller names; CP_ACP and CP_OEMCP are the machine's.
const CodePage* FindCodePage(UINT id) {
  if (id == CP_ACP || id == CP_OEMCP) id = AnsiCodePage();
  return FindListed(id);
}

// Looks up the code page and checks the flags against it, setting the last
// error as Windows does when either is wrong.
const CodePage* CheckedCodePage(UINT id, DWORD flags, bool to_wide) {
  const CodePage* page = FindCodePage(id);
  if (!page) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if ((flags & ~(to_wide ? page->to_wide_flags : page->to_narrow_flags)) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return nullptr;
  }
  return page;
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // One call of iconv(3); false with errno set when it stops early.
  bool Convert(const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left) {
    char* in_bytes = const_cast<char*>(in);  // iconv's prototype is not const-correct
    std::size_t done = iconv(cd_, &in_bytes, &in_left, &out, &out_left);
    in = in_bytes;
    return done != static_cast<std::size_t>(-1);
  }
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// The length of text[0, cut) without a UTF-8 sequence that the cut leaves
// incomplete; malformed bytes count as characters of their own.
std::size_t FitUtf8Prefix(std::string_view text, std::size_t cut) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  std::size_t start = cut;
  for (int k = 0; k < 3 && start > 0 && (byte(start - 1) & 0xC0) == 0x80; ++k) --start;
  if (start == 0) return cut;
  unsigned char lead = byte(start - 1);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
  if (lead >= 0xF5) length = 1;
  return start - 1 + length > cut ? start - 1 : cut;
}

// ---- Toward UTF-16 ----

std::optional<std::u16string> DecodeWithIconv(const CodePage& page, std::string_view bytes, bool strict) {
  Iconv cd("UTF-16LE", page.iconv_name);
  if (!cd.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);  // this machine's iconv lacks the code page
    return std::nullopt;
  }
  std::u16string out;
  out.reserve(bytes.size());
  const char* in = bytes.data();
  std::size_t in_left = bytes.size();
  char16_t chunk[256];
  while (in_left > 0) {
    char* out_bytes = reinterpret_cast<char*>(chunk);
    std::size_t out_left = sizeof(chunk);
    bool done = cd.Convert(in, in_left, out_bytes, out_left);
    out.append(chunk, (sizeof(chunk) - out_left) / sizeof(char16_t));
    if (done || errno == E2BIG) continue;

    // EILSEQ (no such character) or EINVAL (input ends inside a character).
    auto byte = static_cast<unsigned char>(*in);
    std::size_t skip = 1;
    if (PassesThrough(page, byte)) {
      out.push_back(byte);
    } else if (strict) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return std::nullopt;
    } else {
      // An unassigned double-byte code is one character and one replacement.
      if (InRanges(page.lead_bytes, byte) && in_left >= 2 &&
          InRanges(page.trail_bytes, static_cast<unsigned char>(in[1]))) {
        skip = 2;
      }
      out.push_back(page.unicode_default);
    }
    in += skip;
    in_left -= skip;
    cd.Reset();
  }
  return out;
}

std::optional<std::u16string> Decode(const CodePage& page, std::string_view bytes, bool strict) {
  if (page.iconv_name) return DecodeWithIconv(page, bytes, strict);
  if (!strict) return Utf8ToUtf16(bytes);
  auto wide = Utf8ToUtf16Strict(bytes);
  if (!wide) SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return wide;
}

// ---- Toward the code page ----

struct Encoded {
  std::string bytes;
  bool used_default = false;
};

// Converts one code point (one or two units) to the code page; false when the
// code page has no character for it. A mapping counts only when it maps back to
// the same code point: iconv's table holds one-way "best fit" entries (U+00A5
// to 0x5C among them) that Windows applies only without WC_NO_BEST_FIT_CHARS.
bool EncodeOne(Iconv& to, Iconv& back, std::u16string_view units, std::string& out) {
  char bytes[8];
  const char* in = reinterpret_cast<const char*>(units.data());
  std::size_t in_left = units.size() * sizeof(char16_t);
  char* out_bytes = bytes;
  std::size_t out_left = sizeof(bytes);
  to.Reset();
  if (!to.Convert(in, in_left, out_bytes, out_left) || in_left != 0) return false;
  std::size_t length = sizeof(bytes) - out_left;

  char16_t again[4];
  const char* check = bytes;
  std::size_t check_left = length;
  char* again_bytes = reinterpret_cast<char*>(again);
  std::size_t again_left = sizeof(again);
  back.Reset();
  if (!back.Convert(check, check_left, again_bytes, again_left) || check_left != 0) return false;
  std::u16string_view round_trip(again, (sizeof(again) - again_left) / sizeof(char16_t));
  if (round_trip != units) return false;
  out.append(bytes, length);
  return true;
}

std::optional<Encoded> EncodeWithIconv(const CodePage& page, std::u16string_view text, std::string_view default_char) {
  Iconv to(page.iconv_name, "UTF-16LE");
  Iconv back("UTF-16LE", page.iconv_name);
  if (!to.ok() || !back.ok()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  Encoded result;
  result.bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char16_t unit = text[i];
    std::size_t units = 1;
    bool lone_surrogate = false;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      units = 2;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      lone_surrogate = true;
    }
    // Every listed code page shares ASCII, so the common case needs no iconv call.
    if (unit < 0x80 || PassesThrough(page, unit)) {
      result.bytes.push_back(static_cast<char>(unit));
    } else if (lone_surrogate || !EncodeOne(to, back, text.substr(i, units), result.bytes)) {
      result.bytes.append(default_char);
      result.used_default = true;
    }
    i += units;
  }
  return result;
}

// default_char: the caller's lpDefaultChar, or null for the code page's own.
std::optional<Encoded> Encode(const CodePage& page, std::u16string_view text, bool strict, LPCCH default_char) {
  if (!page.iconv_name) {
    if (!strict) return Encoded{Utf16ToUtf8(text), false};
    auto narrow = Utf16ToUtf8Strict(text);
    if (!narrow) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return std::nullopt;
    }
    return Encoded{std::move(*narrow), false};
  }
  std::string_view fallback = "?";
  if (default_char) {
    bool two_bytes = InRanges(page.lead_bytes, static_cast<unsigned char>(default_char[0])) && default_char[1] != 0;
    fallback = std::string_view(default_char, two_bytes ? 2 : 1);
  }
  return EncodeWithIconv(page, text, fallback);
}

// Hands a converted text to a Windows caller: the size alone when there is no
// buffer, the text when it fits, ERROR_INSUFFICIENT_BUFFER when it does not.
template <class Char>
int Deliver(const std::basic_string<Char>& text, Char* out, int capacity) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  int size = static_cast<int>(text.size());
  if (capacity == 0) return size;
  if (size > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(text.begin(), text.end(), out);
  return size;
}

template <class Char>
std::basic_string_view<Char> CountedInput(const Char* text, int count) {
  if (count == -1) return {text, std::char_traits<Char>::length(text) + 1};  // the terminator is converted too
  return {text, static_cast<std::size_t>(count)};
}

}  // namespace

std::optional<std::u16string> AnsiToWide(std::string_view text, UINT code_page, DWORD flags) {
  const CodePage* page = CheckedCodePage(code_page, flags, true);
  if (!page) return std::nullopt;
  if (text.empty()) return std::u16string();
  return Decode(*page, text, (flags & MB_ERR_INVALID_CHARS) != 0);
}

std::optional<std::string> WideToAnsi(std::u16string_view text, UINT code_page, DWORD flags, bool* used_default) {
  if (used_default) *used_default = false;
  const CodePage* page = CheckedCodePage(code_page, flags, false);
  if (!page) return std::nullopt;
  if (text.empty()) return std::string();
  auto encoded = Encode(*page, text, (flags & WC_ERR_INVALID_CHARS) != 0, nullptr);
  if (!encoded) return std::nullopt;
  if (used_default) *used_default = encoded->used_default;
  return std::move(encoded->bytes);
}

std::size_t FitAnsiPrefix(std::string_view text, std::size_t max_bytes, UINT code_page) {
  std::size_t cut = std::min(text.size(), max_bytes);
  const CodePage* page = FindCodePage(code_page);
  if (page && !page->iconv_name) return FitUtf8Prefix(text, cut);
  if (!page || page->lead_bytes.empty()) return cut;
  // Double-byte: only a walk from the start tells lead bytes from trail bytes.
  std::size_t at = 0;
  while (at < cut) {
    std::size_t width = InRanges(page->lead_bytes, static_cast<unsigned char>(text[at])) ? 2 : 1;
    if (at + width > cut) break;
    at += width;
  }
  return at;
}

}  // namespace platform

using platform::CountedInput;
using platform::Deliver;

extern "C" UINT WINAPI GetACP() {
  try {
    return platform::AnsiCodePage();
  } catch (...) {
    return platform::kDefaultAnsiCodePage;
  }
}

extern "C" int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                                          LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
      (!lpWideCharStr && cchWideChar != 0) ||
      static_cast<const void*>(lpMultiByteStr) == static_cast<const void*>(lpWideCharStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    auto wide = platform::AnsiToWide(CountedInput(lpMultiByteStr, cbMultiByte), CodePage, dwFlags);
    return wide ? Deliver(*wide, lpWideCharStr, cchWideChar) : 0;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

extern "C" int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                                          LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                                          LPBOOL lpUsedDefaultChar) {
  if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
      (!lpMultiByteStr && cbMultiByte != 0) ||
      static_cast<const void*>(lpWideCharStr) == static_cast<const void*>(lpMultiByteStr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    const platform::CodePage* page = platform::CheckedCodePage(CodePage, dwFlags, false);
    if (!page) return 0;
    if (!page->iconv_name && (lpDefaultChar || lpUsedDefaultChar)) {
      SetLastError(ERROR_INVALID_PARAMETER);  // UTF-8 has no default character
      return 0;
    }
    auto encoded = platform::Encode(*page, CountedInput(lpWideCharStr, cchWideChar),
                                    (dwFlags & WC_ERR_INVALID_CHARS) != 0, lpDefaultChar);
    if (!encoded) return 0;
    int size = Deliver(encoded->bytes, lpMultiByteStr, cbMultiByte);
    if (size != 0 && lpUsedDefaultChar) *lpUsedDefaultChar = encoded->used_default ? TRUE : FALSE;
    return size;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}
