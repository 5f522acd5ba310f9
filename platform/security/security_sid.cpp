// SIDs: the internal helpers and the advapi32 calls that build, compare and
// print them.
#include "security_sid.h"

#include <cstring>

#include "errno_map.h"
#include "local_block.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/unicode.h"

namespace platform::internal::security {
namespace {

constexpr std::size_t kSidHeaderBytes = 8;
// AllocateAndInitializeSid takes at most eight sub-authorities.
constexpr BYTE kMaxAllocatedSubAuthorities = 8;

std::uint64_t AuthorityOf(std::span<const BYTE> sid) {
  std::uint64_t authority = 0;
  for (int i = 2; i < 8; ++i) authority = (authority << 8) | sid[i];
  return authority;
}

}  // namespace

std::optional<std::size_t> SidLengthIn(std::span<const BYTE> bytes) {
  if (bytes.size() < kSidHeaderBytes) return std::nullopt;
  if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  std::size_t length = kSidHeaderBytes + 4u * bytes[1];
  if (length > bytes.size()) return std::nullopt;
  return length;
}

std::optional<Sid> SidFromPointer(const void* sid) {
  if (!sid) return std::nullopt;
  const BYTE* bytes = static_cast<const BYTE*>(sid);
  if (bytes[0] != SID_REVISION || bytes[1] > SID_MAX_SUB_AUTHORITIES) return std::nullopt;
  std::size_t length = kSidHeaderBytes + 4u * bytes[1];
  return Sid(bytes, bytes + length);
}

Sid MakeSid(std::uint64_t authority, std::span<const DWORD> sub_authorities) {
  Sid sid(kSidHeaderBytes + 4 * sub_authorities.size());
  sid[0] = SID_REVISION;
  sid[1] = static_cast<BYTE>(sub_authorities.size());
  for (int i = 7; i >= 2; --i, authority >>= 8) sid[i] = static_cast<BYTE>(authority & 0xFF);
  // Sub-authorities are little-endian DWORDs, as every record here.
  std::memcpy(sid.data() + kSidHeaderBytes, sub_authorities.data(), 4 * sub_authorities.size());
  return sid;
}

std::u16string SidToString(std::span<const BYTE> sid) {
  std::string text = "S-" + std::to_string(sid[0]) + "-";
  std::uint64_t authority = AuthorityOf(sid);
  if (authority >> 32) {
    char hex[32];
    std::snprintf(hex, sizeof(hex), "0x%012llX", static_cast<unsigned long long>(authority));
    text += hex;
  } else {
    text += std::to_string(authority);
  }
  for (BYTE i = 0; i < sid[1]; ++i) {
    DWORD sub = 0;
    std::memcpy(&sub, sid.data() + kSidHeaderBytes + 4 * i, 4);
    text += "-" + std::to_string(sub);
  }
  return Utf8ToUtf16(text);
}

const Sid& WorldSid() {
  static const Sid sid = MakeSid(1, {SECURITY_WORLD_RID});
  return sid;
}
const Sid& CreatorOwnerSid() {
  static const Sid sid = MakeSid(3, {SECURITY_CREATOR_OWNER_RID});
  return sid;
}
const Sid& AuthenticatedUsersSid() {
  static const Sid sid = MakeSid(5, {SECURITY_AUTHENTICATED_USER_RID});
  return sid;
}
const Sid& LocalSystemSid() {
  static const Sid sid = MakeSid(5, {SECURITY_LOCAL_SYSTEM_RID});
  return sid;
}
const Sid& AdministratorsSid() {
  static const Sid sid = MakeSid(5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS});
  return sid;
}

}  // namespace platform::internal::security

// ---------------------------------------------------------------------------
// The exports.

using platform::internal::GuardExport;
using namespace platform::internal::security;

extern "C" {

BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid) {
  if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > kMaxAllocatedSubAuthorities) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD all[kMaxAllocatedSubAuthorities] = {nSubAuthority0, nSubAuthority1, nSubAuthority2, nSubAuthority3,
                                                  nSubAuthority4, nSubAuthority5, nSubAuthority6, nSubAuthority7};
  std::uint64_t authority = 0;
  for (BYTE b : pIdentifierAuthority->Value) authority = (authority << 8) | b;
  return GuardExport(FALSE, [&]() -> BOOL {
    Sid sid = MakeSid(authority, std::span<const DWORD>(all, nSubAuthorityCount));
    void* block = platform::internal::AllocateLocalBlock(sid.size());
    if (!block) return FALSE;
    std::memcpy(block, sid.data(), sid.size());
    *pSid = block;
    return TRUE;
  });
}

PVOID WINAPI FreeSid(PSID pSid) {
  if (!pSid) return nullptr;
  return LocalFree(pSid);
}

BOOL WINAPI IsValidSid(PSID pSid) { return SidFromPointer(pSid) ? TRUE : FALSE; }

DWORD WINAPI GetLengthSid(PSID pSid) {
  const BYTE* bytes = static_cast<const BYTE*>(pSid);
  if (!IsValidSid(pSid)) return 0;
  return 8u + 4u * bytes[1];
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto a = SidFromPointer(pSid1);
    auto b = SidFromPointer(pSid2);
    if (!a || !b) {
      SetLastError(ERROR_INVALID_SID);
      return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return *a == *b ? TRUE : FALSE;
  });
}

BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
  if (!StringSid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return GuardExport(FALSE, [&]() -> BOOL {
    auto sid = SidFromPointer(Sid);
    if (!sid) {
      SetLastError(ERROR_INVALID_SID);
      return FALSE;
    }
    std::u16string text = SidToString(*sid);
    auto* block = static_cast<WCHAR*>(platform::internal::AllocateLocalBlock((text.size() + 1) * sizeof(WCHAR)));
    if (!block) return FALSE;
    std::memcpy(block, text.data(), text.size() * sizeof(WCHAR));
    *StringSid = block;
    return TRUE;
  });
}

}  // extern "C"
