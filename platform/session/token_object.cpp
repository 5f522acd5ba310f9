// Accounts of tokens: this process's own, and console users from passwd.
#include "token_object.h"

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/last_error.h"
#include "platform/base/passwd_entry.h"
#include "platform/kernel/account.h"

namespace platform::internal {
namespace {

// What each generic right means for a token, as Windows maps them.
struct AccessMapping {
  DWORD requested;
  DWORD granted;
};
constexpr AccessMapping kGenericTokenRights[] = {
    {0x80000000u, TOKEN_READ},        // GENERIC_READ
    {0x40000000u, TOKEN_WRITE},       // GENERIC_WRITE
    {0x20000000u, TOKEN_EXECUTE},     // GENERIC_EXECUTE
    {0x10000000u, TOKEN_ALL_ACCESS},  // GENERIC_ALL
    {MAXIMUM_ALLOWED, TOKEN_ALL_ACCESS},
};

// A passwd entry's fields in the identity. False when there is no entry.
bool TakePasswd(const std::optional<PasswdEntry>& entry, AccountIdentity& out) {
  if (!entry) return false;
  out.uid = entry->uid;
  out.gid = entry->gid;
  out.user_name = entry->name;
  out.home = entry->home;
  out.shell = entry->shell;
  return true;
}

// The supplementary groups of a passwd user, as initgroups would set them.
std::vector<gid_t> GroupsOfUser(const std::string& name, gid_t gid) {
  std::vector<gid_t> groups(32);
  for (;;) {
    int count = static_cast<int>(groups.size());
    if (::getgrouplist(name.c_str(), gid, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return groups;
    }
    if (count <= static_cast<int>(groups.size()) || count > 65536) return {gid};
    groups.resize(static_cast<std::size_t>(count));
  }
}

}  // namespace

std::shared_ptr<const AccountIdentity> ProcessIdentity() {
  auto identity = std::make_shared<AccountIdentity>();
  identity->system_account = IsLocalSystemAccount();
  if (!TakePasswd(ReadPasswdEntry(::geteuid()), *identity)) {
    identity->uid = ::geteuid();
    identity->user_name = "user";  // as PosixUserName() names a uid without an entry
  }
  // The groups the process has now, not those passwd would give it.
  identity->gid = ::getegid();
  int count = ::getgroups(0, nullptr);
  if (count > 0) {
    identity->groups.resize(static_cast<std::size_t>(count));
    count = ::getgroups(count, identity->groups.data());
    identity->groups.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  }
  return identity;
}

std::shared_ptr<const AccountIdentity> SessionUserIdentity(std::string_view name) {
  if (name.empty() || name.size() > LOGIN_NAME_MAX) return nullptr;
  auto identity = std::make_shared<AccountIdentity>();
  if (!TakePasswd(ReadPasswdEntry(name), *identity)) return nullptr;
  identity->session_user = true;
  identity->groups = GroupsOfUser(identity->user_name, identity->gid);
  return identity;
}

DWORD MapTokenAccess(DWORD desired) {
  DWORD granted = desired & TOKEN_ALL_ACCESS;
  for (const AccessMapping& mapping : kGenericTokenRights) {
    if (desired & mapping.requested) granted |= mapping.granted;
  }
  return granted;
}

HANDLE InsertToken(std::shared_ptr<const AccountIdentity> identity, TOKEN_TYPE type,
                   SECURITY_IMPERSONATION_LEVEL level, DWORD access) {
  return InsertHandle(std::make_shared<TokenObject>(std::move(identity), type, level, access));
}

std::shared_ptr<TokenObject> LookupToken(HANDLE token, DWORD needed) {
  auto object = LookupHandleAs<TokenObject>(token);
  if (object && !object->Allows(needed)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return object;
}

}  // namespace platform::internal
