// Accounts: the names the security calls know, their SIDs, and the identity
// of the calling thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/security/security.h"
#include "security_access_check.h"
#include "security_sid.h"

namespace platform::internal::security {

struct Account {
  Sid sid;
  std::u16string domain;
  SID_NAME_USE use = SidTypeUnknown;
};

// The account of a name, with or without its domain, ignoring case: the
// well-known accounts and this machine's POSIX accounts (whose domain is the
// computer name). ERROR_NONE_MAPPED for any other name.
DWORD LookupAccount(std::u16string_view name, Account* account);

// The SID of this machine's POSIX account `uid`.
DWORD PosixAccountSid(uid_t uid, Sid* sid);

// Whether the process's POSIX account is in Administrators (see
// SetPosixAdministratorForTesting).
bool IsPosixAdministrator();

// The calling thread's identity: the local system account or the process's
// POSIX account (account.h decides which), with its groups.
DWORD CallerIdentity(Identity* identity);

}  // namespace platform::internal::security
