// The account a process runs as, in Windows terms.
//
// On Windows the spooler side runs as the local system account (S-1-5-18) and
// the application side as the signed-in user. Here every process runs as a
// POSIX user, and the process that plays a job back says that it stands for
// the system account, either by calling SetLocalSystemAccount or by starting
// with NORVANE_ACCOUNT=SYSTEM in its environment. Programs started "in the
// console user's session" leave that variable out of their environment.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

inline constexpr char16_t kLocalSystemName[] = u"SYSTEM";
inline constexpr char16_t kLocalSystemSid[] = u"S-1-5-18";
inline constexpr char kAccountEnvironment[] = "NORVANE_ACCOUNT";

// Makes this process the local system account (true) or its POSIX user (false).
void SetLocalSystemAccount(bool is_system);
bool IsLocalSystemAccount();

// The account's user name: "SYSTEM" for the system account, else the POSIX user.
std::u16string CurrentAccountName();

// The name of the account's hive under HKEY_USERS, which HKEY_CURRENT_USER
// stands for: "S-1-5-18" for the system account, else the user name.
std::u16string CurrentUserHiveName();

}  // namespace platform
