// Explicit access entries: building them, reading them out of an ACL and
// merging them into one (BuildExplicitAccessWithNameW,
// GetExplicitEntriesFromAclW, SetEntriesInAclW).
#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "errno_map.h"
#include "local_block.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/security/security.h"
#include "security_accounts.h"
#include "security_acl.h"

namespace platform::internal::security {
namespace {

// The trustee name Windows reserves for the caller's own account.
constexpr std::u16string_view kCurrentUserName = u"CURRENT_USER";

DWORD ResolveTrustee(const TRUSTEE_W& trustee, Sid* sid) {
  if (trustee.pMultipleTrustee || trustee.MultipleTrusteeOperation != NO_MULTIPLE_TRUSTEE) {
    return ERROR_INVALID_PARAMETER;
  }
  switch (trustee.TrusteeForm) {
    case TRUSTEE_IS_SID: {
      auto found = SidFromPointer(trustee.ptstrName);
      if (!found) return ERROR_INVALID_SID;
      *sid = std::move(*found);
      return ERROR_SUCCESS;
    }
    case TRUSTEE_IS_NAME: {
      std::u16string_view name = WideView(trustee.ptstrName);
      if (name == kCurrentUserName) {
        Identity identity;
        if (DWORD code = CallerIdentity(&identity); code != ERROR_SUCCESS) return code;
        *sid = identity.user;
        return ERROR_SUCCESS;
      }
      Account account;
      if (DWORD code = LookupAccount(name, &account); code != ERROR_SUCCESS) return code;
      *sid = std::move(account.sid);
      return ERROR_SUCCESS;
    }
    default: return ERROR_INVALID_PARAMETER;
  }
}

bool IsTrusteeEntry(const Ace& ace, const Sid& sid, BYTE type) {
  return ace.IsAllowOrDeny() && ace.type == type && ace.sid == sid;
}

// Adds `rights` for `sid` to `fresh` (the new entries of one type), merging
// them into an entry of equal inheritance there or, taking it out, in `old`.
void Combine(std::vector<Ace>& fresh, std::vector<Ace>& old, BYTE type, const Sid& sid, ACCESS_MASK rights,
             BYTE flags) {
  auto same = [&](const Ace& ace) { return IsTrusteeEntry(ace, sid, type) && ace.flags == flags; };
  for (Ace& ace : fresh) {
    if (same(ace)) {
      ace.mask |= rights;
      return;
    }
  }
  Ace ace{type, flags, rights, sid, {}};
  for (auto it = old.begin(); it != old.end(); ++it) {
    if (same(*it)) {
      ace.mask |= it->mask;
      old.erase(it);
      break;
    }
  }
  fresh.push_back(std::move(ace));
}

// Drops the entries of `sid` of the given types from a list.
void Drop(std::vector<Ace>& entries, const Sid& sid, bool allowed, bool denied) {
  std::erase_if(entries, [&](const Ace& ace) {
    return (allowed && IsTrusteeEntry(ace, sid, ACCESS_ALLOWED_ACE_TYPE)) ||
           (denied && IsTrusteeEntry(ace, sid, ACCESS_DENIED_ACE_TYPE));
  });
}

DWORD MergeEntries(std::span<const EXPLICIT_ACCESS_W> requests, std::span<const BYTE> old_acl,
                   std::vector<BYTE>* merged) {
  std::vector<Ace> old_explicit;
  std::vector<Ace> inherited;
  BYTE revision = ACL_REVISION;
  if (!old_acl.empty()) {
    auto parsed = ParseAcl(old_acl);
    if (!parsed) return ERROR_INVALID_ACL;
    revision = old_acl[0];
    for (Ace& ace : *parsed) ((ace.flags & INHERITED_ACE) ? inherited : old_explicit).push_back(std::move(ace));
  }

  std::vector<Ace> new_denied;
  std::vector<Ace> new_allowed;
  for (const EXPLICIT_ACCESS_W& request : requests) {
    if (request.grfAccessMode == NOT_USED_ACCESS) continue;
    Sid sid;
    if (DWORD code = ResolveTrustee(request.Trustee, &sid); code != ERROR_SUCCESS) return code;
    BYTE flags = static_cast<BYTE>(request.grfInheritance & VALID_INHERIT_FLAGS);
    ACCESS_MASK rights = request.grfAccessPermissions;
    switch (request.grfAccessMode) {
      case SET_ACCESS:
        for (auto* list : {&old_explicit, &new_denied, &new_allowed}) Drop(*list, sid, true, true);
        new_allowed.push_back({ACCESS_ALLOWED_ACE_TYPE, flags, rights, sid, {}});
        break;
      case GRANT_ACCESS: Combine(new_allowed, old_explicit, ACCESS_ALLOWED_ACE_TYPE, sid, rights, flags); break;
      case DENY_ACCESS: Combine(new_denied, old_explicit, ACCESS_DENIED_ACE_TYPE, sid, rights, flags); break;
      case REVOKE_ACCESS:
        for (auto* list : {&old_explicit, &new_allowed}) Drop(*list, sid, true, false);
        break;
      default: return ERROR_INVALID_PARAMETER;  // audit entries belong in a SACL
    }
  }

  // New denied entries first; new allowed entries before the first existing
  // allowed one; inherited entries last.
  auto first_allowed = std::find_if(old_explicit.begin(), old_explicit.end(),
                                    [](const Ace& ace) { return ace.type == ACCESS_ALLOWED_ACE_TYPE; });
  std::vector<Ace> result = new_denied;
  result.insert(result.end(), old_explicit.begin(), first_allowed);
  result.insert(result.end(), new_allowed.begin(), new_allowed.end());
  result.insert(result.end(), first_allowed, old_explicit.end());
  result.insert(result.end(), inherited.begin(), inherited.end());
  auto acl = BuildAcl(result, revision);
  if (!acl) return ERROR_INVALID_PARAMETER;
  *merged = std::move(*acl);
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform::internal::security

using platform::internal::GuardExport;
using namespace platform::internal::security;

extern "C" {

void WINAPI BuildExplicitAccessWithNameW(PEXPLICIT_ACCESS_W pExplicitAccess, LPWSTR pTrusteeName,
                                         DWORD AccessPermissions, ACCESS_MODE AccessMode, DWORD Inheritance) {
  if (!pExplicitAccess) return;
  pExplicitAccess->grfAccessPermissions = AccessPermissions;
  pExplicitAccess->grfAccessMode = AccessMode;
  pExplicitAccess->grfInheritance = Inheritance;
  pExplicitAccess->Trustee.pMultipleTrustee = nullptr;
  pExplicitAccess->Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
  pExplicitAccess->Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  pExplicitAccess->Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
  pExplicitAccess->Trustee.ptstrName = pTrusteeName;
}

DWORD WINAPI GetExplicitEntriesFromAclW(PACL pacl, PULONG pcCountOfExplicitEntries,
                                        PEXPLICIT_ACCESS_W* pListOfExplicitEntries) {
  if (!pcCountOfExplicitEntries || !pListOfExplicitEntries) return ERROR_INVALID_PARAMETER;
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [&]() -> DWORD {
    *pcCountOfExplicitEntries = 0;
    *pListOfExplicitEntries = nullptr;
    if (!pacl) return ERROR_SUCCESS;
    auto bytes = AclBytesFromPointer(pacl);
    if (!bytes) return ERROR_INVALID_ACL;
    auto entries = ParseAcl(*bytes);
    if (!entries) return ERROR_INVALID_ACL;
    std::erase_if(*entries, [](const Ace& ace) { return !ace.IsAllowOrDeny(); });
    if (entries->empty()) return ERROR_SUCCESS;

    // One block: the records, then each entry's SID (SIDs are whole DWORDs,
    // so every one stays aligned).
    std::size_t total = entries->size() * sizeof(EXPLICIT_ACCESS_W);
    for (const Ace& ace : *entries) total += ace.sid.size();
    auto* block = static_cast<BYTE*>(platform::internal::AllocateLocalBlock(total));
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    auto* records = reinterpret_cast<EXPLICIT_ACCESS_W*>(block);
    BYTE* sid_at = block + entries->size() * sizeof(EXPLICIT_ACCESS_W);
    for (std::size_t i = 0; i < entries->size(); ++i) {
      const Ace& ace = (*entries)[i];
      std::memcpy(sid_at, ace.sid.data(), ace.sid.size());
      EXPLICIT_ACCESS_W& record = records[i];
      record.grfAccessPermissions = ace.mask;
      record.grfAccessMode = ace.type == ACCESS_DENIED_ACE_TYPE ? DENY_ACCESS : GRANT_ACCESS;
      record.grfInheritance = ace.flags & VALID_INHERIT_FLAGS;
      record.Trustee.pMultipleTrustee = nullptr;
      record.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
      record.Trustee.TrusteeForm = TRUSTEE_IS_SID;
      record.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
      record.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid_at);
      sid_at += ace.sid.size();
    }
    *pcCountOfExplicitEntries = static_cast<ULONG>(entries->size());
    *pListOfExplicitEntries = records;
    return ERROR_SUCCESS;
  });
}

DWORD WINAPI SetEntriesInAclW(ULONG cCountOfExplicitEntries, PEXPLICIT_ACCESS_W pListOfExplicitEntries, PACL OldAcl,
                              PACL* NewAcl) {
  if (!NewAcl || (cCountOfExplicitEntries != 0 && !pListOfExplicitEntries)) return ERROR_INVALID_PARAMETER;
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [&]() -> DWORD {
    *NewAcl = nullptr;
    std::span<const BYTE> old_bytes;
    if (OldAcl) {
      auto bytes = AclBytesFromPointer(OldAcl);
      if (!bytes) return ERROR_INVALID_ACL;
      old_bytes = *bytes;
    }
    std::vector<BYTE> merged;
    std::span<const EXPLICIT_ACCESS_W> requests(pListOfExplicitEntries, cCountOfExplicitEntries);
    if (DWORD code = MergeEntries(requests, old_bytes, &merged); code != ERROR_SUCCESS) return code;
    void* block = platform::internal::AllocateLocalBlock(merged.size());
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(block, merged.data(), merged.size());
    *NewAcl = static_cast<PACL>(block);
    return ERROR_SUCCESS;
  });
}

}  // extern "C"
