// Accounts: the well-known names, this machine's POSIX accounts, the
// caller's identity, and LookupAccountNameW.
#include "security_accounts.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "errno_map.h"
#include "machine_numbers.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/passwd_entry.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"

namespace platform::internal::security {
namespace {

// POSIX uids become relative ids above Windows' reserved range (below 1000).
constexpr DWORD kPosixRidBase = 1000;

struct WellKnownAccount {
  std::u16string_view name;
  std::u16string_view domain;
  const Sid& (*sid)();
  SID_NAME_USE use;
};
const WellKnownAccount kWellKnownAccounts[] = {
    {u"Everyone", u"", &WorldSid, SidTypeWellKnownGroup},
    {u"CREATOR OWNER", u"", &CreatorOwnerSid, SidTypeWellKnownGroup},
    {u"Authenticated Users", u"NT AUTHORITY", &AuthenticatedUsersSid, SidTypeWellKnownGroup},
    {u"SYSTEM", u"NT AUTHORITY", &LocalSystemSid, SidTypeWellKnownGroup},
    {u"Administrators", u"BUILTIN", &AdministratorsSid, SidTypeAlias},
};

// The test override of the Administrators rule: -1 none, 0 no, 1 yes.
std::atomic<int> g_administrator_override{-1};

// getpwent walks one process-wide cursor.
std::mutex g_passwd_walk;

std::optional<uid_t> UidOfExactName(const std::string& name) {
  std::optional<PasswdEntry> entry = ReadPasswdEntry(name);
  if (!entry) return std::nullopt;
  return entry->uid;
}

// POSIX names are case-sensitive and Windows names are not: an exact match
// wins, else the first account whose name equals ignoring case.
std::optional<uid_t> FindPosixAccount(std::u16string_view name) {
  auto utf8 = Utf16ToUtf8Strict(name);
  if (!utf8 || utf8->empty() || utf8->find('\0') != std::string::npos) return std::nullopt;
  if (auto uid = UidOfExactName(*utf8)) return uid;
  std::lock_guard lock(g_passwd_walk);
  std::optional<uid_t> match;
  ::setpwent();
  while (passwd* entry = ::getpwent()) {
    if (entry->pw_name && EqualsIgnoreCase(Utf8ToUtf16(entry->pw_name), name)) {
      match = entry->pw_uid;
      break;
    }
  }
  ::endpwent();
  return match;
}

}  // namespace

DWORD PosixAccountSid(uid_t uid, Sid* sid) {
  std::array<DWORD, 3> numbers{};
  if (DWORD code = ReadMachineNumbers(&numbers); code != ERROR_SUCCESS) return code;
  DWORD subs[] = {SECURITY_NT_NON_UNIQUE, numbers[0], numbers[1], numbers[2],
                  static_cast<DWORD>(uid) + kPosixRidBase};
  *sid = MakeSid(5, subs);
  return ERROR_SUCCESS;
}

DWORD LookupAccount(std::u16string_view name, Account* account) {
  // "DOMAIN\name": the domain must be the account's own.
  std::u16string_view domain;
  bool has_domain = false;
  if (std::size_t slash = name.find(u'\\'); slash != std::u16string_view::npos) {
    domain = name.substr(0, slash);
    name = name.substr(slash + 1);
    has_domain = true;
  }
  if (name.empty()) return ERROR_NONE_MAPPED;

  for (const WellKnownAccount& known : kWellKnownAccounts) {
    if (!EqualsIgnoreCase(name, known.name)) continue;
    if (has_domain && !EqualsIgnoreCase(domain, known.domain)) return ERROR_NONE_MAPPED;
    account->sid = known.sid();
    account->domain = std::u16string(known.domain);
    account->use = known.use;
    return ERROR_SUCCESS;
  }

  if (has_domain && !IsThisComputer(domain)) return ERROR_NONE_MAPPED;
  auto uid = FindPosixAccount(name);
  if (!uid) return ERROR_NONE_MAPPED;
  if (DWORD code = PosixAccountSid(*uid, &account->sid); code != ERROR_SUCCESS) return code;
  account->domain = ReadMachineSettings().computer_name;
  account->use = SidTypeUser;
  return ERROR_SUCCESS;
}

bool IsPosixAdministrator() {
  int forced = g_administrator_override.load();
  if (forced >= 0) return forced == 1;
  uid_t me = ::geteuid();
  if (me == 0) return true;
  struct stat st {};
  return ::stat(MachineRoot().c_str(), &st) == 0 && st.st_uid == me;
}

DWORD CallerIdentity(Identity* identity) {
  identity->groups = {WorldSid(), AuthenticatedUsersSid()};
  if (IsLocalSystemAccount()) {
    identity->user = LocalSystemSid();
    identity->groups.push_back(AdministratorsSid());
    return ERROR_SUCCESS;
  }
  if (DWORD code = PosixAccountSid(::geteuid(), &identity->user); code != ERROR_SUCCESS) return code;
  if (IsPosixAdministrator()) identity->groups.push_back(AdministratorsSid());
  return ERROR_SUCCESS;
}

}  // namespace platform::internal::security

namespace platform {

void SetPosixAdministratorForTesting(std::optional<bool> is_administrator) {
  internal::security::g_administrator_override = is_administrator ? (*is_administrator ? 1 : 0) : -1;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// LookupAccountNameW.

using platform::internal::GuardExport;
using namespace platform::internal::security;

extern "C" BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                                          LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                                          PSID_NAME_USE peUse) {
  if (!lpAccountName || !cbSid || !cchReferencedDomainName || !peUse) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&]() -> BOOL {
    std::u16string_view system = platform::WideView(lpSystemName);
    if (!system.empty() && !platform::IsThisComputer(system)) {
      SetLastError(ERROR_INVALID_NAME);
      return FALSE;
    }
    Account account;
    if (DWORD code = LookupAccount(platform::WideView(lpAccountName), &account); code != ERROR_SUCCESS) {
      SetLastError(code);
      return FALSE;
    }
    DWORD sid_bytes = static_cast<DWORD>(account.sid.size());
    DWORD domain_chars = static_cast<DWORD>(account.domain.size() + 1);
    bool sid_fits = Sid && *cbSid >= sid_bytes;
    bool domain_fits = ReferencedDomainName && *cchReferencedDomainName >= domain_chars;
    *cbSid = sid_bytes;
    if (!sid_fits || !domain_fits) {
      *cchReferencedDomainName = domain_chars;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(Sid, account.sid.data(), sid_bytes);
    std::memcpy(ReferencedDomainName, account.domain.c_str(), domain_chars * sizeof(WCHAR));
    *cchReferencedDomainName = domain_chars - 1;
    *peUse = account.use;
    return TRUE;
  });
}
