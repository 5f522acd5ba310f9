#include "platform/base/unicode.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Decodes one code point at `i` (advancing it); nullopt for an ill-formed
// sequence, after which `i` has moved past the maximal bad subpart (one byte
// at least), as the Unicode standard recommends for replacement.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;  // overlong
    if (lead == 0xED) hi = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;  // overlong
    if (lead == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size()) return std::nullopt;
    unsigned char c = byte(i);
    if (c < lo || c > hi) return std::nullopt;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
    ++i;
  }
  return cp;
}

// Decodes one code point of UTF-16 at `i`; nullopt for a lone surrogate.
std::optional<char32_t> DecodeUtf16(std::u16string_view s, std::size_t& i) {
  char16_t unit = s[i++];
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    char32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (s[i] - 0xDC00);
    ++i;
    return cp;
  }
  return std::nullopt;
}

template <bool kStrict>
std::optional<std::string> ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto cp = DecodeUtf16(text, i);
    if (!cp && kStrict) return std::nullopt;
    AppendUtf8(out, cp.value_or(kReplacement));
  }
  return out;
}

template <bool kStrict>
std::optional<std::u16string> ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto cp = DecodeUtf8(text, i);
    if (!cp && kStrict) return std::nullopt;
    AppendUtf16(out, cp.value_or(kReplacement));
  }
  return out;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) { return *ToUtf8<false>(text); }
std::u16string Utf8ToUtf16(std::string_view text) { return *ToUtf16<false>(text); }
std::optional<std::string> Utf16ToUtf8Strict(std::u16string_view text) { return ToUtf8<true>(text); }
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text) { return ToUtf16<true>(text); }

std::size_t WideLength(LPCWSTR text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

std::filesystem::path ToPath(std::u16string_view wide_path) {
  return std::filesystem::path(Utf16ToUtf8(wide_path));
}

std::u16string FromPath(const std::filesystem::path& path) { return Utf8ToUtf16(path.native()); }

}  // namespace platform
