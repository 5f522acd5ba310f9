// Text helpers of the send-dialog program.
#pragma once

#include <string_view>

#include "classlib/arrays.h"
#include "classlib/cstring.h"

// An ANSI text (the machine's ANSI code page) as a text object; empty for a
// null or empty argument.
CString AnsiToText(const char* ansi);

// Empties `bytes`; for a non-empty text fills it with the UTF-8 form and its
// terminating NUL and returns that byte count. 0 for an empty text or a text
// that does not convert (a lone surrogate).
int TextToUtf8(const CString& text, CArray<BYTE, BYTE>& bytes);

// Where `pattern` first occurs in `text`, A-Z and a-z compared as equal and
// every other character exactly; null when it does not occur (also when the
// text is shorter). An empty pattern is found at the start.
const char16_t* FindTextNoCase(const char16_t* text, const char16_t* pattern);
