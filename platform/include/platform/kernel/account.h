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

#include "platform/base/types.h"

namespace platform {

inline constexpr char16_t kLocalSystemName[] = u"SYSTEM";
inline constexpr char16_t kLocalSystemSid[] = u"S-1-5-18";
inline constexpr char kAccountEnvironment[] = "NORVANE_ACCOUNT";

// Makes this process the local system account (true) or its POSIX user (false).
void SetLocalSystemAccount(bool is_system);
// The calling thread's account: the thread's own override if it has one
// (SetThreadAccount), else the process's.
bool IsLocalSystemAccount();

// A thread may act as another account than its process, as a spooler thread
// does between RevertToPrinterSelf and ImpersonatePrinterClient.
//   kProcess      the process's account (no override)
//   kLocalSystem  the local system account
//   kPosixUser    the process's POSIX user, even in a system-account process
enum class ThreadAccount : int { kProcess, kLocalSystem, kPosixUser };
// Sets the calling thread's override and returns the one it replaces.
ThreadAccount SetThreadAccount(ThreadAccount account);
ThreadAccount GetThreadAccount();

// The account's user name: "SYSTEM" for the system account, else the POSIX user.
std::u16string CurrentAccountName();

// The name of the account's hive under HKEY_USERS, which HKEY_CURRENT_USER
// stands for: "S-1-5-18" for the system account, else the user name.
std::u16string CurrentUserHiveName();

}  // namespace platform
