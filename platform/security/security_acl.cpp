// ACLs: parsing and building the record, and the advapi32 calls that work on
// a caller's ACL in place (GetAce, DeleteAce, GetAclInformation).
#include "security_acl.h"

#include <cstring>

#include "errno_map.h"
#include "platform/base/last_error.h"
#include "platform/base/record.h"

namespace platform::internal::security {
namespace {

constexpr std::size_t kAclHeaderBytes = sizeof(ACL);
constexpr std::size_t kAceHeaderBytes = sizeof(ACE_HEADER);
// Header, mask, then the SID: the layout allowed, denied and audit entries share.
constexpr std::size_t kMaskedAceFixedBytes = kAceHeaderBytes + sizeof(ACCESS_MASK);
constexpr std::size_t kMaxAclBytes = 0xFFFF;

bool HasMaskedLayout(BYTE type) { return type <= SYSTEM_AUDIT_ACE_TYPE; }

// Where each entry of the record starts and how long it is; nullopt when the
// walk leaves the record.
struct AceSpan {
  std::size_t offset;
  std::size_t size;
};
std::optional<std::vector<AceSpan>> WalkAces(std::span<const BYTE> acl) {
  ByteReader reader(acl);
  BYTE revision = reader.U8();
  reader.U8();
  WORD acl_size = reader.U16();
  WORD count = reader.U16();
  if (!reader.ok() || (revision != ACL_REVISION && revision != ACL_REVISION_DS)) return std::nullopt;
  if (acl_size < kAclHeaderBytes || acl_size > acl.size()) return std::nullopt;
  std::vector<AceSpan> spans;
  spans.reserve(count);
  std::size_t offset = kAclHeaderBytes;
  for (WORD i = 0; i < count; ++i) {
    if (acl_size - offset < kAceHeaderBytes) return std::nullopt;
    WORD ace_size = 0;
    std::memcpy(&ace_size, acl.data() + offset + offsetof(ACE_HEADER, AceSize), sizeof(ace_size));
    if (ace_size < kAceHeaderBytes || ace_size % 4 != 0 || ace_size > acl_size - offset) return std::nullopt;
    spans.push_back({offset, ace_size});
    offset += ace_size;
  }
  return spans;
}

}  // namespace

std::optional<std::span<const BYTE>> AclBytesFromPointer(const ACL* acl) {
  if (!acl || acl->AclSize < kAclHeaderBytes) return std::nullopt;
  return std::span<const BYTE>(reinterpret_cast<const BYTE*>(acl), acl->AclSize);
}

std::optional<std::vector<Ace>> ParseAcl(std::span<const BYTE> bytes) {
  auto spans = WalkAces(bytes);
  if (!spans) return std::nullopt;
  std::vector<Ace> entries;
  entries.reserve(spans->size());
  for (const AceSpan& span : *spans) {
    auto entry_bytes = bytes.subspan(span.offset, span.size);
    Ace ace;
    ace.type = entry_bytes[0];
    ace.flags = entry_bytes[1];
    if (!HasMaskedLayout(ace.type)) {
      ace.opaque.assign(entry_bytes.begin(), entry_bytes.end());
      entries.push_back(std::move(ace));
      continue;
    }
    if (entry_bytes.size() < kMaskedAceFixedBytes) return std::nullopt;
    std::memcpy(&ace.mask, entry_bytes.data() + kAceHeaderBytes, sizeof(ace.mask));
    auto sid_bytes = entry_bytes.subspan(kMaskedAceFixedBytes);
    auto sid_length = SidLengthIn(sid_bytes);
    if (!sid_length) return std::nullopt;
    ace.sid.assign(sid_bytes.begin(), sid_bytes.begin() + static_cast<std::ptrdiff_t>(*sid_length));
    entries.push_back(std::move(ace));
  }
  return entries;
}

std::optional<std::vector<BYTE>> BuildAcl(std::span<const Ace> entries, BYTE revision) {
  std::size_t total = kAclHeaderBytes;
  for (const Ace& ace : entries) total += ace.opaque.empty() ? kMaskedAceFixedBytes + ace.sid.size() : ace.opaque.size();
  if (total > kMaxAclBytes || entries.size() > 0xFFFF) return std::nullopt;

  ByteWriter writer;
  writer.U8(revision);
  writer.U8(0);
  writer.U16(static_cast<WORD>(total));
  writer.U16(static_cast<WORD>(entries.size()));
  writer.U16(0);
  for (const Ace& ace : entries) {
    if (!ace.opaque.empty()) {
      writer.Bytes(ace.opaque.data(), ace.opaque.size());
      continue;
    }
    writer.U8(ace.type);
    writer.U8(ace.flags);
    writer.U16(static_cast<WORD>(kMaskedAceFixedBytes + ace.sid.size()));
    writer.U32(ace.mask);
    writer.Bytes(ace.sid.data(), ace.sid.size());
  }
  return writer.Take();
}

}  // namespace platform::internal::security

// ---------------------------------------------------------------------------
// The exports.

using platform::internal::GuardExport;
using namespace platform::internal::security;

namespace {

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

extern "C" {

BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
  if (!pAce) return InvalidParameter();
  return GuardExport(FALSE, [&]() -> BOOL {
    auto bytes = AclBytesFromPointer(pAcl);
    if (!bytes) return InvalidParameter();
    auto spans = WalkAces(*bytes);
    if (!spans || dwAceIndex >= spans->size()) return InvalidParameter();
    *pAce = reinterpret_cast<BYTE*>(pAcl) + (*spans)[dwAceIndex].offset;
    return TRUE;
  });
}

BOOL WINAPI DeleteAce(PACL pAcl, DWORD dwAceIndex) {
  return GuardExport(FALSE, [&]() -> BOOL {
    auto bytes = AclBytesFromPointer(pAcl);
    if (!bytes) return InvalidParameter();
    auto spans = WalkAces(*bytes);
    if (!spans || dwAceIndex >= spans->size()) return InvalidParameter();
    // The entries behind the deleted one move up; the freed bytes stay in
    // the list (AclSize is unchanged) and are zeroed.
    BYTE* base = reinterpret_cast<BYTE*>(pAcl);
    const AceSpan& gone = (*spans)[dwAceIndex];
    std::size_t used_end = spans->back().offset + spans->back().size;
    std::size_t tail = used_end - (gone.offset + gone.size);
    std::memmove(base + gone.offset, base + gone.offset + gone.size, tail);
    std::memset(base + gone.offset + tail, 0, gone.size);
    pAcl->AceCount = static_cast<WORD>(pAcl->AceCount - 1);
    return TRUE;
  });
}

BOOL WINAPI GetAclInformation(PACL pAcl, LPVOID pAclInformation, DWORD nAclInformationLength,
                              ACL_INFORMATION_CLASS dwAclInformationClass) {
  if (!pAclInformation) return InvalidParameter();
  return GuardExport(FALSE, [&]() -> BOOL {
    auto bytes = AclBytesFromPointer(pAcl);
    if (!bytes) return InvalidParameter();
    auto spans = WalkAces(*bytes);
    if (!spans) return InvalidParameter();
    switch (dwAclInformationClass) {
      case AclRevisionInformation: {
        if (nAclInformationLength < sizeof(ACL_REVISION_INFORMATION)) break;
        ACL_REVISION_INFORMATION info{pAcl->AclRevision};
        std::memcpy(pAclInformation, &info, sizeof(info));
        return TRUE;
      }
      case AclSizeInformation: {
        if (nAclInformationLength < sizeof(ACL_SIZE_INFORMATION)) break;
        DWORD in_use = spans->empty() ? DWORD{sizeof(ACL)}
                                      : static_cast<DWORD>(spans->back().offset + spans->back().size);
        ACL_SIZE_INFORMATION info{static_cast<DWORD>(spans->size()), in_use, pAcl->AclSize - in_use};
        std::memcpy(pAclInformation, &info, sizeof(info));
        return TRUE;
      }
      default: return InvalidParameter();
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  });
}

}  // extern "C"
