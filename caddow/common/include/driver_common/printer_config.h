// The queue's configuration values in its printer data, and the checks on the
// queue's port and on the platform, as both plug-ins read them.
//
// Every reader checks the stored type and size before it believes a value: a
// value of the wrong type or size counts as missing.
#pragma once

#include "platform/base/types.h"

namespace driver_common {

// ProfileIndex: writes `index` only when [MultiDevice] Count is above 0, the
// index lies in 0..Count-1 and the handle is not null; TRUE when written.
BOOL SetProfileIndex(HANDLE printer, int index);
// ProfileIndex as a 4-byte REG_DWORD; -1 when missing or of another shape.
int GetProfileIndex(HANDLE printer);

// TRUE unless DefaultSSL exists as a 4-byte REG_DWORD equal to 0. A missing
// name, a printer that does not open or a missing value all mean "secure".
BOOL IsDefaultSSL(LPCWSTR printer_name);

// ConfiguratedPort (REG_SZ, under 256 characters) into `port` of 256
// characters, terminated; FALSE when missing, of another type or too long.
BOOL GetConfiguredPort(HANDLE printer, LPWSTR port);
// OptionalFunction as a 4-byte REG_DWORD; FALSE (and `value` untouched) otherwise.
BOOL GetOptionalFunction(HANDLE printer, DWORD* value);

// FALSE when the queue's port begins with "http://", begins with two
// backslashes or is "FILE:" (case-insensitive); TRUE otherwise, and TRUE when
// the printer information cannot be read.
BOOL IsLocalPortKind(HANDLE printer);

// The platform kind stored as Is_x86x64OS: 0 (unknown, not NT), 1 (32-bit
// 5.1+), 2 (32-bit 6+), 3 (64-bit 5 and below), 4 (64-bit 6+).
BOOL IsWow64System();
DWORD GetOSKind();

}  // namespace driver_common
