// GUIDs: making new ones, and their registry text form.
//
// The text form is the one the registry and COM write, 38 characters:
//
//   {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
//    Data1    Data2 Data3 Data4[0..1] Data4[2..7]
//
// Data1, Data2 and Data3 are written as numbers (most significant digit
// first), the bytes of Data4 one after another. StringFromGUID2 writes upper
// case; CLSIDFromString reads either case and this form only (no ProgIDs,
// no form without braces).
#pragma once

#include <cstddef>

#include "platform/base/last_error.h"  // S_OK and the HRESULTs below
#include "platform/base/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);
static_assert(offsetof(GUID, Data1) == 0 && offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 &&
              offsetof(GUID, Data4) == 8);

using CLSID = GUID;
using IID = GUID;
using LPGUID = GUID*;
using LPCLSID = CLSID*;
using REFGUID = const GUID&;
using LPOLESTR = WCHAR*;
using LPCOLESTR = const WCHAR*;

// The length of the text form with its terminator.
inline constexpr int kGuidStringSize = 39;

extern "C" {

// A new random GUID (version 4, RFC 4122 variant) from the kernel's random
// source. E_INVALIDARG for a null pguid, E_FAIL when no random bytes can be had.
HRESULT WINAPI CoCreateGuid(GUID* pguid);

// Writes the text form and its terminator into lpsz and returns 39; 0 (and
// nothing written) when lpsz is null or cchMax is below 39.
int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

// Reads the text form. A null lpsz gives the all-zero GUID (CLSID_NULL), as
// on Windows. Anything else that is not exactly the form (with the terminator
// right after the closing brace) gives CO_E_CLASSSTRING and the all-zero GUID;
// the text is read one character at a time and never past its terminator.
// E_INVALIDARG for a null pclsid.
HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);

}  // extern "C"
