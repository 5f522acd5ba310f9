// SIDs as the security code holds them inside: the record's bytes in a
// vector, read from callers' pointers and from stored descriptors with their
// lengths checked.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/security/security.h"

namespace platform::internal::security {

using Sid = std::vector<BYTE>;

// The length of the SID at the start of `bytes` when it is a valid SID
// (revision 1, at most 15 sub-authorities) that lies wholly inside them.
std::optional<std::size_t> SidLengthIn(std::span<const BYTE> bytes);

// A caller's PSID: its header says how long it is, as Windows trusts it.
// nullopt for null or for a header that is not a valid SID.
std::optional<Sid> SidFromPointer(const void* sid);

// A SID of the given 48-bit authority and sub-authorities (at most 15).
Sid MakeSid(std::uint64_t authority, std::span<const DWORD> sub_authorities);
inline Sid MakeSid(std::uint64_t authority, std::initializer_list<DWORD> sub_authorities) {
  return MakeSid(authority, std::span<const DWORD>(sub_authorities.begin(), sub_authorities.size()));
}

// "S-1-5-32-544". The authority is decimal below 2^32 and "0x" with twelve
// hex digits above, as Windows writes it. Expects a valid SID.
std::u16string SidToString(std::span<const BYTE> sid);

// The well-known SIDs this layer uses.
const Sid& WorldSid();               // S-1-1-0   Everyone
const Sid& CreatorOwnerSid();        // S-1-3-0   CREATOR OWNER
const Sid& AuthenticatedUsersSid();  // S-1-5-11  Authenticated Users
const Sid& LocalSystemSid();         // S-1-5-18  SYSTEM
const Sid& AdministratorsSid();      // S-1-5-32-544

}  // namespace platform::internal::security
