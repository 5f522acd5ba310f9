// UTF-8 and UTF-16 conversions that need no code page: file paths, machine
// settings, and the UTF-8 side of CP_UTF8.
//
// Both directions replace what cannot be decoded (a lone surrogate, a bad or
// overlong UTF-8 sequence) with U+FFFD, as Windows does without
// MB_ERR_INVALID_CHARS; the strict forms report the first bad position instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform {

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// Strict forms: nullopt when the input holds anything that is not well-formed.
std::optional<std::string> Utf16ToUtf8Strict(std::u16string_view text);
std::optional<std::u16string> Utf8ToUtf16Strict(std::string_view text);

// Length of a zero-terminated wide string; 0 for null.
std::size_t WideLength(LPCWSTR text);
// A view of a zero-terminated wide string; empty for null.
inline std::u16string_view WideView(LPCWSTR text) { return {text ? text : u"", WideLength(text)}; }

// Native paths are held in UTF-16 by callers and in UTF-8 by the file system.
std::filesystem::path ToPath(std::u16string_view wide_path);
inline std::filesystem::path ToPath(LPCWSTR wide_path) { return ToPath(WideView(wide_path)); }
std::u16string FromPath(const std::filesystem::path& path);

}  // namespace platform
