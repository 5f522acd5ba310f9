// The per-printer user store: one key of the current user for each printer
// queue, "Software\Norvane\Printers\<PrinterGUID>", holding who logged in at
// the device behind the queue.
//
//   UserName, DisplayName   REG_SZ, 136 bytes each (the whole field)
//   UserGroup               REG_SZ, 64 bytes (the whole field)
//   Password                REG_SZ, the codec's encryption keyed by the user
//                           name, and a terminator; never the clear text
//   OptionFlags             REG_DWORD, bit 0: the device is in network mode
//   Recent Transfer         REG_DWORD, port << 16 | SSL flag
//
// Every operation opens the printer and the key, works and closes both
// before it returns. Failures are logged with the operation's name and left
// in the last error as the operations say.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pellamy/pellamy.h"
#include "platform/registry.h"

namespace pellamy {

// The port and scheme a device is talked to with.
struct Transfer {
  WORD port = 0;
  BOOL ssl = FALSE;
};

// The port rule: a requested port other than 0 with the requested SSL flag;
// else the key's "Recent Transfer"; else 443 with SSL and 80 without.
Transfer ChooseTransfer(std::u16string_view key, WORD requested_port, BOOL requested_ssl);
// The port of an address given directly: the requested one, else 443 or 80.
Transfer DefaultTransfer(WORD requested_port, BOOL requested_ssl);

// Creates the parent key, then the printer's key; NULL with the registry's
// status in `status` when either fails.
HKEY CreateUserKey(std::u16string_view key, LSTATUS& status);
// "Recent Transfer" of an open key.
LSTATUS WriteRecentTransfer(HKEY key, Transfer transfer);

// The login's values in their order: "Recent Transfer", UserName,
// DisplayName, UserGroup, Password (encrypted with the user name as key),
// OptionFlags; it stops at the first failure. A failure never leaves a
// Password beside the values just written: the Password value is removed,
// so no stale password of an earlier user stays with a new user name.
BOOL StoreLogin(std::u16string_view key, Transfer transfer, const USERINFOW& user, std::u16string_view password,
                bool network_mode, std::u16string_view operation);

// The "Recent Transfer" value of the key, or nullopt when it has none.
std::optional<DWORD> ReadRecentTransfer(std::u16string_view key);

// The interactive login's values: UserName, DisplayName and UserGroup, each
// only after the one before was written; then the Password (skipped when
// the codec does not load or encrypt); then OptionFlags whenever the key was
// made. A failed write does not stop OptionFlags, but the Password value is
// then removed, so no earlier user's password stays beside the new values.
void StoreAuthenticatedUser(std::u16string_view key, const USERINFOW& user, std::u16string_view password,
                            bool network_mode);

BOOL GetAuthenticationUserInfo(std::u16string_view printer_name, USERINFOW& user);
// TRUE exactly when the whole password was copied into `buffer` (2 x n
// bytes, no terminator); `needed` is set whenever the password was read.
// A buffer too small, or none, gives FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetUserPassword(std::u16string_view printer_name, std::u16string_view user_name, LPWSTR buffer,
                     DWORD buffer_bytes, DWORD& needed);
void DeleteAuthenticationUserInfo(std::u16string_view printer_name);
BOOL GetAuthenticationUserOptionFlags(std::u16string_view printer_name, DWORD& flags);
BOOL GetRecentTransferSetting(std::u16string_view printer_name, DWORD& setting);

}  // namespace pellamy
