#include "platform/base/profile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ini_parser.h"
#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"

namespace platform {
namespace {

using internal::IniSection;

std::filesystem::path ProfilePath(std::u16string_view file_name) {
  std::filesystem::path path = ToPath(file_name);
  if (file_name.find(u'/') == std::u16string_view::npos) return MachineRoot() / path;
  return path;
}

// Reads and decodes the whole file; nullopt (ERROR_FILE_NOT_FOUND) when it cannot be read.
std::optional<std::vector<IniSection>> LoadProfile(std::u16string_view file_name) {
  std::ifstream file(ProfilePath(file_name), std::ios::binary);
  if (!file) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::u16string text;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text.resize((bytes.size() - 2) / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                      (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
    }
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    text = Utf8ToUtf16(std::string_view(bytes).substr(3));
  } else {
    text = AnsiToWide(bytes).value_or(std::u16string());
  }
  return internal::ParseIni(text);
}

std::u16string_view TrimTrailingBlanks(std::u16string_view s) {
  while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) s.remove_suffix(1);
  return s;
}

// Copies one value with the profile API's truncation; returns the characters copied.
DWORD CopyValue(std::u16string_view value, LPWSTR out, DWORD out_size) {
  std::size_t n = std::min<std::size_t>(value.size(), out_size - 1);
  value.copy(out, n);
  out[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies a list of names as terminated strings closed by one more terminator.
DWORD CopyList(const std::vector<std::u16string_view>& names, LPWSTR out, DWORD out_size) {
  if (out_size < 2) {
    if (out_size == 1) out[0] = 0;
    return 0;
  }
  std::size_t used = 0;
  for (auto name : names) {
    if (used + name.size() + 1 > out_size - 1) {
      // Cut the name that does not fit and close the list with two terminators.
      std::size_t room = used < out_size - 2 ? out_size - 2 - used : 0;
      name.substr(0, room).copy(out + used, room);
      out[out_size - 2] = 0;
      out[out_size - 1] = 0;
      return out_size - 2;
    }
    name.copy(out + used, name.size());
    used += name.size();
    out[used++] = 0;
  }
  out[used] = 0;
  return static_cast<DWORD>(used);
}

DWORD GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD out_size,
                       LPCWSTR file_name) {
  if (!out || out_size == 0) return 0;
  std::u16string_view fallback = TrimTrailingBlanks(WideView(default_value));
  if (!file_name) file_name = u"win.ini";
  auto sections = LoadProfile(WideView(file_name));
  if (!section) {
    std::vector<std::u16string_view> names;
    if (sections) {
      for (const auto& s : *sections) names.push_back(s.name);
    }
    return CopyList(names, out, out_size);
  }
  const IniSection* found = sections ? internal::FindIniSection(*sections, WideView(section)) : nullptr;
  if (!key) {
    std::vector<std::u16string_view> keys;
    if (found) {
      for (const auto& entry : found->entries) keys.push_back(entry.key);
    }
    return CopyList(keys, out, out_size);
  }
  const internal::IniEntry* entry = found ? internal::FindIniEntry(*found, WideView(key)) : nullptr;
  if (!entry) {
    if (sections) SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(fallback, out, out_size);
  }
  SetLastError(ERROR_SUCCESS);
  return CopyValue(entry->value, out, out_size);
}

// Decimal digits with an optional sign after leading blanks, up to the first other character.
UINT ParseProfileInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  UINT value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? 0u - value : value;
}

UINT GetProfileInt(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name) {
  if (!section || !key) return static_cast<UINT>(default_value);
  std::u16string buffer(64, u'\0');
  // A value too long for the buffer cannot be a number that fits; it is cut as Windows does.
  DWORD n = GetProfileString(section, key, u"", buffer.data(), static_cast<DWORD>(buffer.size()), file_name);
  if (n == 0) return static_cast<UINT>(default_value);
  return ParseProfileInteger(std::u16string_view(buffer.data(), n));
}

// Null stays null for the ANSI forms, so "every section" and "every key" keep working.
std::optional<std::u16string> WideOrNull(LPCSTR text) {
  if (!text) return std::nullopt;
  return AnsiToWide(text);
}
LPCWSTR Ptr(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

}  // namespace
}  // namespace platform

extern "C" DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out,
                                                 DWORD out_size, LPCWSTR file_name) {
  return platform::GetProfileString(section, key, default_value, out, out_size, file_name);
}

extern "C" DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR out, DWORD out_size, LPCWSTR file_name) {
  return platform::GetProfileString(nullptr, nullptr, nullptr, out, out_size, file_name);
}

extern "C" UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name) {
  return platform::GetProfileInt(section, key, default_value, file_name);
}

extern "C" DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out,
                                                 DWORD out_size, LPCSTR file_name) {
  using namespace platform;
  if (!out || out_size == 0) return 0;
  auto wide_section = WideOrNull(section), wide_key = WideOrNull(key), wide_default = WideOrNull(default_value),
       wide_file = WideOrNull(file_name);
  // The wide result is cut to the ANSI buffer by characters first, then by bytes below.
  std::u16string wide(out_size, u'\0');
  DWORD n = GetProfileString(Ptr(wide_section), Ptr(wide_key), Ptr(wide_default), wide.data(), out_size,
                             Ptr(wide_file));
  std::string ansi = WideToAnsi(std::u16string_view(wide.data(), n)).value_or(std::string());
  std::size_t copied = std::min<std::size_t>(ansi.size(), out_size - 1);
  ansi.copy(out, copied);
  out[copied] = 0;
  return static_cast<DWORD>(copied);
}

extern "C" UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file_name) {
  using namespace platform;
  auto wide_section = WideOrNull(section), wide_key = WideOrNull(key), wide_file = WideOrNull(file_name);
  return GetProfileInt(Ptr(wide_section), Ptr(wide_key), default_value, Ptr(wide_file));
}

// win.ini is a file of the Windows folder, so the bare name finds it there.
extern "C" UINT WINAPI GetProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value) {
  return GetPrivateProfileIntW(section, key, default_value, u"win.ini");
}

extern "C" DWORD WINAPI GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out,
                                          DWORD out_size) {
  return GetPrivateProfileStringW(section, key, default_value, out, out_size, u"win.ini");
}
