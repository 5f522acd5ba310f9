// Security descriptors as the security code holds them inside, and their
// self-relative record: header, then owner, group and DACL.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/security/security.h"
#include "security_acl.h"
#include "security_sid.h"

namespace platform::internal::security {

struct Descriptor {
  std::optional<Sid> owner;
  std::optional<Sid> group;
  // A DACL that is present but null (SE_DACL_PRESENT with no list) grants
  // everyone everything; a missing one does the same. An empty list grants
  // nothing.
  bool dacl_present = false;
  std::optional<std::vector<Ace>> dacl;
  BYTE dacl_revision = ACL_REVISION;
  // Control bits kept as set: SE_DACL_PROTECTED, SE_DACL_AUTO_INHERITED.
  WORD extra_control = 0;
};

// The control bits a descriptor keeps besides presence and self-relativity.
inline constexpr WORD kKeptControlBits = SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;

// Parses a self-relative descriptor of `bytes`. A SACL is not kept. nullopt
// for a malformed record: a bad revision, a part that lies outside it, a
// malformed SID or ACL.
std::optional<Descriptor> ParseSelfRelative(std::span<const BYTE> bytes);

// The self-relative record: header, owner, group, DACL, each at a four-byte
// boundary. nullopt when a part does not fit its record.
std::optional<std::vector<BYTE>> BuildSelfRelative(const Descriptor& descriptor);

}  // namespace platform::internal::security
