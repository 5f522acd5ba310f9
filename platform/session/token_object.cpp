// Accounts of tokens: this process's own, and console users from passwd.
#include "token_object.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/base/last_error.h"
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

// A passwd entry's fields, read with the reentrant call (the buffer grows
// until the entry fits). False when there is no such entry.
bool ReadPasswd(bool by_name, std::string_view name, uid_t uid, AccountIdentity& out) {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    std::string name_text(name);
    int error = by_name ? ::getpwnam_r(name_text.c_str(), &entry, buffer.data(), buffer.size(), &found)
                        : ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || !found) return false;
    out.uid = entry.pw_uid;
    out.gid = entry.pw_gid;
    out.user_name = entry.pw_name ? entry.pw_name : "";
    out.home = entry.pw_dir ? entry.pw_dir : "";
    out.shell = entry.pw_shell ? entry.pw_shell : "";
    return true;
  }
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
  if (!ReadPasswd(false, {}, ::geteuid(), *identity)) {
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
  if (!ReadPasswd(true, name, 0, *identity)) return nullptr;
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
