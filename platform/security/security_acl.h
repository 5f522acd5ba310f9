// Access control lists as the security code holds them inside: a list of
// entries, parsed from and built into the ACL record.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/security/security.h"
#include "security_sid.h"

namespace platform::internal::security {

// One entry. Allowed, denied and audit entries share a layout and are kept
// parsed; an entry of any other type is kept as its bytes and copied through.
struct Ace {
  BYTE type = ACCESS_ALLOWED_ACE_TYPE;
  BYTE flags = 0;
  ACCESS_MASK mask = 0;
  Sid sid;
  std::vector<BYTE> opaque;  // the whole entry, for types this layer does not read

  bool IsAllowOrDeny() const { return opaque.empty() && type <= ACCESS_DENIED_ACE_TYPE; }
  bool operator==(const Ace&) const = default;
};

// The ACL record a caller's pointer names: its AclSize says how long it is,
// as Windows trusts it. nullopt for null or for a header that cannot be one.
std::optional<std::span<const BYTE>> AclBytesFromPointer(const ACL* acl);

// The entries of the ACL record `bytes` (AclSize bytes). nullopt when the
// record is malformed: a revision other than 2 or 4, an entry that passes the
// end, an entry size that is not a multiple of four, or a bad SID.
std::optional<std::vector<Ace>> ParseAcl(std::span<const BYTE> bytes);

// The ACL record of `entries`, sized exactly. nullopt when it would not fit
// AclSize's 16 bits.
std::optional<std::vector<BYTE>> BuildAcl(std::span<const Ace> entries, BYTE revision = ACL_REVISION);

}  // namespace platform::internal::security
