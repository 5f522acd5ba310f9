// Bridges to the user-authentication library (Pellamy.so).
//
// The plug-ins never link the library: each bridge loads it by full path from
// the plug-in's folder, binds the exports it needs by name, makes its call
// and frees the library again before it returns. A library that does not load
// or lacks a required export makes the bridge answer FALSE (or do nothing),
// which switches the feature off: no user, not supported, no dialog.
//
// Passwords that come back from the library are sealed into the user block's
// password field at once (password_field.h); the clear text lives only in a
// local buffer that is wiped before the bridge returns. A password that
// cannot be sealed (too long for the field, no codec) makes the bridge answer
// FALSE with the seal's last error and leaves the caller's block as it was.
#pragma once

#include "caddow/settings_records.h"
#include "pellamy/pellamy.h"
#include "platform/base/types.h"

namespace driver_common {

// The stored user of the printer into `user`, with its password sealed.
// The result is that of the password call (a user the library keeps no
// password for is taken with an empty field, FALSE); FALSE, with `user` as it
// was, when the user call failed or the password cannot be sealed.
BOOL GetAuthUserInfo(LPCWSTR printer_name, DRVUSERINFO* user);

// TRUE when the library can reach the printer's device. With the Ex export,
// a printer that opens and a profile (ProfileIndex 0 or more) the request
// carries the profile's [Function] Protocol and SSL; otherwise the plain
// export answers.
BOOL IsAuthSupportedPrinter(LPCWSTR printer_name);

// The login dialog; TRUE with the user and the sealed password in `user`.
// FALSE, with `user` as it was, when the dialog is cancelled, the library
// gives no password for the chosen user or it cannot be sealed.
BOOL OpenAuthDialog(HWND owner, LPCWSTR printer_name, DRVUSERINFO* user);

// Forgets the printer's stored user; TRUE when the export was called.
BOOL DeleteAuthUser(LPCWSTR printer_name);

// The user's option flags (bit 0: the device is in network mode).
BOOL GetAuthUserOptionFlags(LPCWSTR printer_name, DWORD* flags);

// The device address text into `address` (256 bytes).
BOOL QueryPrinterAddress(LPCWSTR printer_name, LPWSTR address, DWORD address_bytes);

// The first RegistUserInfo record whose port name equals the queue's port
// (case-sensitive): its USERINFO and its password text (64 characters and a
// terminator in `password`).
BOOL LookupRegistUser(LPCWSTR printer_name, USERINFOW* user, WCHAR (&password)[65]);

// Copies `user` into the user block of the queue's default DEVMODE and writes
// PRINTER_INFO_2 back.
void WriteUserToDefaultDevMode(HANDLE printer, const DRVUSERINFO& user);

}  // namespace driver_common
