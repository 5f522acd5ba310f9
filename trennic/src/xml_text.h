// Texts of the XML documents: tag names by table position, and numbers as
// element texts.
#pragma once

#include "classlib/cstring.h"
#include "platform/base/types.h"

namespace trennic {

// The position of the first name of `table` (ended by a null entry) equal to
// `name`, compared case-insensitively as multi-byte text; -1 for a null name
// or table or when nothing matches.
int TagIndexFromName(const char* name, const char* const* table);

// "%d" of the value.
CStringA FormatDecimal(int value);

// Flags of FormatHex: the low four bits are the minimum number of digits.
inline constexpr DWORD kHexDigitsMask = 0x00F;
inline constexpr DWORD kHexPrefixX = 0x100;     // "x" in front
inline constexpr DWORD kHexPrefixZero = 0x200;  // "0" in front; with kHexPrefixX: "0x"

// Upper-case hexadecimal digits of the value, zero-padded on the left to the
// minimum (at least one digit), behind the prefix the flags ask for.
CStringA FormatHex(DWORD value, DWORD flags);

// The element text as a signed decimal: an optional "+" or "-", then one or
// more digits and nothing else, in the range of a 32-bit int. FALSE (value
// untouched) for any other text, a value out of range included.
BOOL ParseNodeInt(const char* text, int& value);

// The element text as hexadecimal: digits 0-9, A-F, a-f, four bits each; a
// lower-case "x" starts the value and the digit count afresh (so "0x" is a
// prefix); only the low 32 bits count. FALSE (value untouched) for any other
// character or when no digit follows the last "x" (or the text is empty).
BOOL ParseNodeHex(const char* text, DWORD& value);

}  // namespace trennic
