// The checks a typed destination passes before the address-book page takes
// it: the characters and lengths of a fax number, an e-mail address, a name
// and a company, with full-width characters turned half-width.
#pragma once

#include "classlib/cstring.h"
#include "platform/base/types.h"

namespace dorvisk {

// Character classes of NarrowCharacters, tested in this order for each
// character. Each class but NARROW_ASCII has a half-width set and a
// full-width set of the same length; a full-width character becomes the
// half-width one at its position.
inline constexpr WORD NARROW_ASCII = 0x1000;        // U+0020..U+007F as they are
inline constexpr WORD NARROW_EXCLAMATION = 0x0100;  // !
inline constexpr WORD NARROW_DIAL_LETTER = 0x0200;  // DFNPSTX dfnpstx
inline constexpr WORD NARROW_DIGIT = 0x0001;
inline constexpr WORD NARROW_ALPHA = 0x0002;
inline constexpr WORD NARROW_HYPHEN = 0x0010;
inline constexpr WORD NARROW_SHARP = 0x0020;
inline constexpr WORD NARROW_ASTERISK = 0x0040;
inline constexpr WORD NARROW_SLASH = 0x0080;
inline constexpr WORD NARROW_MAIL_SYMBOL = 0x0400;  // @._!$%&'+=?^`~{}|

// The classes a fax number may use: digits, "-", "#", "*", "/", "!" and the
// dial letters.
inline constexpr WORD kFaxNumberClasses = 0x03F1;

inline constexpr int kMaxFaxNumberChars = 40;
inline constexpr int kMaxMailAddressChars = 50;
inline constexpr int kMaxCompanyChars = 50;
inline constexpr int kMaxPersonNameChars = 30;

// TRUE when every character of `text` is in one of the classes of `flags`;
// `text` then holds its converted form. FALSE leaves it unchanged.
BOOL NarrowCharacters(CString& text, WORD flags);

// A fax number of 1 to 40 characters of kFaxNumberClasses in which each dial
// letter stands directly behind its own "/" and no "/" ends the number or
// stands before anything but a dial letter. May leave the half-width form in
// `text` also when it then refuses.
BOOL CheckFaxNumber(CString& text);

// An e-mail address of 1 to 50 characters from U+0020 to U+007F with exactly
// one "@", no "." directly before or after it, no two "." in a row, and a
// last character outside "-@._!$%&'+=?^`~{}|".
BOOL CheckMailAddress(CString& text);

// Not empty and at most 50 (company) or 30 (name) characters; a longer text
// is cut to that length and FALSE returned.
BOOL CheckCompanyName(CString& text);
BOOL CheckPersonName(CString& text);

}  // namespace dorvisk
