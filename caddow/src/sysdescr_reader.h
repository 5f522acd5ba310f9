// ReadSysDescr: the device's SNMP system description, read through the SNMP
// manager library (Sorvald.so).
//
// The plug-in never links the library: each read loads it by full path from
// the plug-in's folder, binds the five exports it needs by name, makes its
// calls and frees the library again before it returns. A library that does
// not load or lacks one of the exports answers FALSE, which switches the
// model's extended functions off.
#pragma once

#include "platform/base/types.h"

namespace caddow {

// The size of ReadSysDescr's text buffer, terminator included.
inline constexpr DWORD kSysDescrChars = 128;

// ReadSysDescr asks the agent at `address` (SNMPv1, the read community of
// Vantor.ini) for sysDescr.0. TRUE with the text in `text` when the value is
// of a text type (OCTET STRING, BITS, Opaque, NsapAddress, IpAddress) and
// shorter than kSysDescrChars characters; FALSE, with `text` untouched,
// otherwise. An opened session is always closed and a returned value always
// released. `printer` is the queue the read is made for.
BOOL ReadSysDescr(HANDLE printer, LPCWSTR address, WCHAR (&text)[kSysDescrChars]);

}  // namespace caddow
