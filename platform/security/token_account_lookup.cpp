// LookupAccountSidW: the names of the well-known accounts the system asks for.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/security/security.h"

namespace platform {
namespace {

// The identifiers this machine has names for, as data.
struct WellKnownAccount {
  BYTE authority;                // the last byte of the identifier authority
  DWORD sub_authority;           // the one sub-authority
  std::u16string_view name;
  std::u16string_view domain;
  SID_NAME_USE use;
};
constexpr WellKnownAccount kWellKnownAccounts[] = {
    {5, SECURITY_LOCAL_SYSTEM_RID, kLocalSystemName, u"NT AUTHORITY", SidTypeWellKnownGroup},
};

// Whether lpSystemName names this computer: none, or its name with or
// without the leading backslashes of a server name.
bool IsThisComputer(LPCWSTR system_name) {
  std::u16string_view name = WideView(system_name);
  if (name.starts_with(u"\\\\")) name.remove_prefix(2);
  return name.empty() || EqualsIgnoreCase(name, ReadMachineSettings().computer_name);
}

// The account an identifier names, or null. The record is read a field at a
// time: a caller's SID need not be aligned.
const WellKnownAccount* FindAccount(const BYTE* sid) {
  BYTE count = sid[1];
  if (count != 1) return nullptr;
  static constexpr BYTE kHighAuthority[5] = {0, 0, 0, 0, 0};
  if (std::memcmp(sid + 2, kHighAuthority, sizeof(kHighAuthority)) != 0) return nullptr;
  DWORD sub_authority = 0;
  std::memcpy(&sub_authority, sid + offsetof(SID, SubAuthority), sizeof(sub_authority));
  for (const WellKnownAccount& account : kWellKnownAccounts) {
    if (sid[7] == account.authority && sub_authority == account.sub_authority) return &account;
  }
  return nullptr;
}

bool Fits(LPWSTR buffer, DWORD size, std::u16string_view text) { return buffer && size > text.size(); }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace
}  // namespace platform

extern "C" BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                                         LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                                         PSID_NAME_USE peUse) {
  using namespace platform;
  if (!Sid || !cchName || !cchReferencedDomainName || !peUse) return Fail(ERROR_INVALID_PARAMETER);
  const auto* sid = static_cast<const BYTE*>(Sid);
  if (sid[0] != SID_REVISION || sid[1] > SID_MAX_SUB_AUTHORITIES) return Fail(ERROR_INVALID_SID);
  return internal::GuardExport(FALSE, [&]() -> BOOL {
    if (!IsThisComputer(lpSystemName)) return Fail(ERROR_NONE_MAPPED);
    const WellKnownAccount* account = FindAccount(sid);
    if (!account) return Fail(ERROR_NONE_MAPPED);
    if (!Fits(Name, *cchName, account->name) || !Fits(ReferencedDomainName, *cchReferencedDomainName, account->domain)) {
      *cchName = static_cast<DWORD>(account->name.size() + 1);
      *cchReferencedDomainName = static_cast<DWORD>(account->domain.size() + 1);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    CopyTruncated({Name, *cchName}, account->name);
    CopyTruncated({ReferencedDomainName, *cchReferencedDomainName}, account->domain);
    *cchName = static_cast<DWORD>(account->name.size());
    *cchReferencedDomainName = static_cast<DWORD>(account->domain.size());
    *peUse = account->use;
    return TRUE;
  });
}
