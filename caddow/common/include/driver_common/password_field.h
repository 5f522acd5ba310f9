// The password field of the user block (36 UTF-16 units with the terminator).
//
// The field never holds the password in the clear: it holds the password
// codec's reversible encryption keyed by the user name, and the plug-ins
// decrypt it in memory at the moment they need it.
//
// A password that cannot be kept is refused where it enters, never emptied
// later: the field keeps a password of at most kClearPasswordMaxUnits units
// whose seal fits the field with its terminator. The seal takes 29 bytes of
// framing plus the password's UTF-8 bytes, fifteen bits a unit, so 36 UTF-8
// bytes is the most that fits: 35 ASCII characters (the unit limit comes
// first), 12 kana.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "caddow/settings_records.h"
#include "platform/base/types.h"

namespace driver_common {

inline constexpr std::size_t kPasswordFieldUnits = sizeof(DRVUSERINFO::Password) / sizeof(WCHAR);

// The longest clear password, in UTF-16 units. The clear password travels in
// fields of 36 units with their terminator (the authentication library's
// 72-byte answer, the page record's UserPassword), so a longer one would
// reach the device cut.
inline constexpr std::size_t kClearPasswordMaxUnits = 35;

// The last error of a password that is too long to be kept (Win32
// ERROR_PASSWORD_RESTRICTION: the password does not meet the length
// requirement).
inline constexpr DWORD kErrorPasswordTooLong = 1325;

// Encrypts `clear` for `user_name` into `field` (zero-filled first). TRUE
// when the field now holds the password: its seal, or nothing for an empty
// password. FALSE leaves the field empty and sets the last error:
// kErrorPasswordTooLong for a password longer than kClearPasswordMaxUnits or
// whose seal does not fit the field, ERROR_MOD_NOT_FOUND or
// ERROR_PROC_NOT_FOUND without a usable codec, ERROR_INVALID_DATA when the
// codec refuses.
BOOL SealPasswordField(std::u16string_view user_name, std::u16string_view clear, std::span<WCHAR> field);

// The clear password of a sealed field; an empty field gives an empty text;
// nullopt when the codec is missing or the field does not open for this user.
std::optional<std::u16string> OpenPasswordField(std::u16string_view user_name, std::span<const WCHAR> field);

// Overwrites a buffer that held a clear password, in a way the compiler keeps.
void WipeText(std::span<WCHAR> text);
void WipeText(std::u16string& text);

}  // namespace driver_common
