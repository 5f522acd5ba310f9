// The inside of a token: the account it stands for, and the kernel object
// that a token handle is.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/kernel/handle.h"
#include "platform/session/token.h"

namespace platform::internal {

// One account, with the POSIX identity its programs run under.
struct AccountIdentity {
  // The local system account (this process's own POSIX user underneath).
  bool system_account = false;
  // A user of the passwd database logged on at the console: its programs get
  // that user's own environment instead of the caller's.
  bool session_user = false;
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;  // supplementary groups
  std::string user_name;      // the POSIX name
  std::string home;           // from passwd
  std::string shell;          // from passwd
};

// This process's own account, as it is now.
std::shared_ptr<const AccountIdentity> ProcessIdentity();

// The passwd user `name` as a console user; null when there is none.
std::shared_ptr<const AccountIdentity> SessionUserIdentity(std::string_view name);

// A token handle's object. The account is shared by every token made from
// one another (duplicates, the thread's token of ImpersonateSelf).
class TokenObject final : public KernelObject {
 public:
  TokenObject(std::shared_ptr<const AccountIdentity> identity, TOKEN_TYPE type, SECURITY_IMPERSONATION_LEVEL level,
              DWORD access)
      : identity_(std::move(identity)), type_(type), level_(level), access_(access) {}

  const std::shared_ptr<const AccountIdentity>& identity() const { return identity_; }
  TOKEN_TYPE type() const { return type_; }
  SECURITY_IMPERSONATION_LEVEL level() const { return level_; }
  DWORD access() const { return access_; }
  // Whether the handle was opened with every right in `needed`.
  bool Allows(DWORD needed) const { return (access_ & needed) == needed; }

 private:
  std::shared_ptr<const AccountIdentity> identity_;
  TOKEN_TYPE type_;
  SECURITY_IMPERSONATION_LEVEL level_;
  DWORD access_;
};

// The token rights that an access request stands for (generic rights and
// MAXIMUM_ALLOWED mapped, unknown bits dropped).
DWORD MapTokenAccess(DWORD desired);

// A new token handle for `identity`.
HANDLE InsertToken(std::shared_ptr<const AccountIdentity> identity, TOKEN_TYPE type,
                   SECURITY_IMPERSONATION_LEVEL level, DWORD access);

// The token behind a handle when it was opened with `needed`; null with
// ERROR_INVALID_HANDLE (no token) or ERROR_ACCESS_DENIED (too few rights).
std::shared_ptr<TokenObject> LookupToken(HANDLE token, DWORD needed);

}  // namespace platform::internal
