// The password field of the user block (36 UTF-16 units with the terminator).
//
// The field never holds the password in the clear: it holds the password
// codec's reversible encryption keyed by the user name, and the plug-ins
// decrypt it in memory at the moment they need it. When the codec is missing,
// fails, or its text does not fit the field, the field stays empty: the user
// then has no stored password, which is what the device sees when nobody has
// logged in.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace driver_common {

inline constexpr std::size_t kPasswordFieldUnits = 36;

// Encrypts `clear` for `user_name` into `field` (zero-filled first).
// TRUE when the field now holds the encryption.
BOOL SealPasswordField(std::u16string_view user_name, std::u16string_view clear, std::span<WCHAR> field);

// The clear password of a sealed field; an empty field gives an empty text;
// nullopt when the codec is missing or the field does not open for this user.
std::optional<std::u16string> OpenPasswordField(std::u16string_view user_name, std::span<const WCHAR> field);

// Overwrites a buffer that held a clear password, in a way the compiler keeps.
void WipeText(std::span<WCHAR> text);
void WipeText(std::u16string& text);

}  // namespace driver_common
