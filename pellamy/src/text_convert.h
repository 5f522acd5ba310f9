// The ANSI exports' conversions: whole strings from the ANSI code page to
// UTF-16, and texts back into fixed fields that they never pass.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pellamy/pellamy.h"

namespace pellamy {

// The whole NUL-terminated ANSI text as UTF-16; nullopt for a null text or
// one the code page cannot convert.
std::optional<std::u16string> WideFromAnsi(LPCSTR text);

// The text of a fixed wide field (up to its first NUL, or the whole field).
std::u16string_view FieldText(std::span<const WCHAR> field);
std::string_view FieldText(std::span<const CHAR> field);

// `text` in the ANSI code page into `field`, cut after a whole character so
// that the terminator fits; the rest of the field is zero. An empty field
// is left alone.
void CopyAnsiIntoField(std::u16string_view text, std::span<CHAR> field);
// `text` into `field`, cut so that the terminator fits; the rest is zero.
void CopyWideIntoField(std::u16string_view text, std::span<WCHAR> field);

// The records field by field, each field cut to its own size.
USERINFOA AnsiUserInfo(const USERINFOW& wide);
// nullopt when a field does not convert.
std::optional<USERINFOW> WideUserInfo(const USERINFOA& ansi);

}  // namespace pellamy
