// The access check: which rights a caller's identity gets from a security
// descriptor, as Windows' AccessCheck decides it.
#pragma once

#include <optional>
#include <vector>

#include "platform/security/security.h"
#include "security_descriptor.h"
#include "security_sid.h"

namespace platform::internal::security {

// What the four generic rights mean for one kind of object.
struct GenericMapping {
  ACCESS_MASK read;
  ACCESS_MASK write;
  ACCESS_MASK execute;
  ACCESS_MASK all;
};

// `mask` with its generic bits replaced by the rights they stand for.
ACCESS_MASK MapGenericMask(ACCESS_MASK mask, const GenericMapping& mapping);

// The SIDs a caller acts as: its account and its groups.
struct Identity {
  Sid user;
  std::vector<Sid> groups;
  bool Has(const Sid& sid) const;
};

// The rights `identity` is granted for `desired` by `descriptor`, or nullopt
// when one of them is refused. Generic bits (in `desired` and in the
// entries) are mapped first. Entries are walked in order: a denied entry
// refuses the bits not yet granted, an allowed entry grants the bits not yet
// refused; inherit-only entries do not apply to the object itself. The owner
// always gets READ_CONTROL and WRITE_DAC. With MAXIMUM_ALLOWED the answer is
// every right the entries grant (nullopt when that is none). A missing or
// null DACL grants everything; ACCESS_SYSTEM_SECURITY is never granted (no
// caller holds the privilege it needs).
std::optional<ACCESS_MASK> CheckAccess(const Descriptor& descriptor, const Identity& identity, ACCESS_MASK desired,
                                       const GenericMapping& mapping);

}  // namespace platform::internal::security
