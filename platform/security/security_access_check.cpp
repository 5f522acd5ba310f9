#include "security_access_check.h"

#include <algorithm>

namespace platform::internal::security {
namespace {

struct GenericBit {
  ACCESS_MASK bit;
  ACCESS_MASK GenericMapping::*meaning;
};
constexpr GenericBit kGenericBits[] = {
    {GENERIC_READ, &GenericMapping::read},
    {GENERIC_WRITE, &GenericMapping::write},
    {GENERIC_EXECUTE, &GenericMapping::execute},
    {GENERIC_ALL, &GenericMapping::all},
};

}  // namespace

ACCESS_MASK MapGenericMask(ACCESS_MASK mask, const GenericMapping& mapping) {
  for (const GenericBit& generic : kGenericBits) {
    if (mask & generic.bit) mask = (mask & ~generic.bit) | mapping.*generic.meaning;
  }
  return mask;
}

bool Identity::Has(const Sid& sid) const {
  return sid == user || std::find(groups.begin(), groups.end(), sid) != groups.end();
}

std::optional<ACCESS_MASK> CheckAccess(const Descriptor& descriptor, const Identity& identity, ACCESS_MASK desired,
                                       const GenericMapping& mapping) {
  desired = MapGenericMask(desired, mapping);
  bool maximum = (desired & MAXIMUM_ALLOWED) != 0;
  desired &= ~MAXIMUM_ALLOWED;
  if (desired & ACCESS_SYSTEM_SECURITY) return std::nullopt;

  if (!descriptor.dacl_present || !descriptor.dacl) {
    ACCESS_MASK everything = mapping.all | STANDARD_RIGHTS_ALL;
    return maximum ? (everything | desired) : desired;
  }

  ACCESS_MASK granted = 0;
  ACCESS_MASK refused = 0;
  if (descriptor.owner && identity.Has(*descriptor.owner)) granted |= READ_CONTROL | WRITE_DAC;
  for (const Ace& ace : *descriptor.dacl) {
    if (!ace.IsAllowOrDeny() || (ace.flags & INHERIT_ONLY_ACE) || !identity.Has(ace.sid)) continue;
    ACCESS_MASK rights = MapGenericMask(ace.mask, mapping);
    if (ace.type == ACCESS_DENIED_ACE_TYPE) {
      refused |= rights & ~granted;
    } else {
      granted |= rights & ~refused;
    }
  }
  if ((desired & granted) != desired) return std::nullopt;
  if (!maximum) return desired;
  if (granted == 0) return std::nullopt;
  return granted;
}

}  // namespace platform::internal::security
