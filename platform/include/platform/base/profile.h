// INI files read through the Windows profile API.
//
// Every call reads the file afresh (no caching), so an edit takes effect at
// the next call. Sections and keys compare without regard to the case of A-Z;
// the first matching section and the first matching key win; blanks around
// names and values are trimmed and one pair of enclosing quotes is removed.
// A file that starts with the UTF-16LE byte-order mark is UTF-16, one that
// starts with the UTF-8 mark is UTF-8, any other is in the ANSI code page.
// A file name without a folder is looked up in the Windows folder (the
// machine root), as Windows does.
#pragma once

#include "platform/base/types.h"

extern "C" {

// Copies the value of `key` in `section` into `out` (at most `out_size`
// characters with the terminator; a longer value is cut and the result is
// out_size - 1). A missing file, section or key copies `default_value` (null
// = "") without its trailing blanks. A null `section` copies every section
// name, a null `key` every key of the section, as a list of terminated
// strings closed by one more terminator; when the list does not fit it is cut
// and closed with two terminators and the result is out_size - 2. The result
// is the number of characters copied without the final terminator.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out,
                                      DWORD out_size, LPCWSTR file_name);
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out,
                                      DWORD out_size, LPCSTR file_name);

// The value of `key` as an integer: leading blanks skipped, an optional sign,
// decimal digits up to the first other character ("12ab" is 12, "ab" is 0;
// a negative value wraps as the UINT it is returned as). A missing or empty
// value gives `default_value`.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name);
UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT default_value, LPCSTR file_name);

// Every section name, as GetPrivateProfileStringW with a null section.
DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR out, DWORD out_size, LPCWSTR file_name);

// The user's own profile, win.ini in the Windows folder (the machine root):
// the regional settings of section "intl" (iMeasure: 0 metric, 1 US) live
// there, as they did before Windows moved them into the registry.
UINT WINAPI GetProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value);
DWORD WINAPI GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD out_size);
}
