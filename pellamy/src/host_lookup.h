// Host names to IPv4 addresses: the name path of the address resolution
// turns the host of an http:// port or the server of a \\server share into
// a dotted address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pellamy {

// A dotted IPv4 address for `host` (ANSI text): a dotted address stays
// itself, written back in dotted form; a name is looked up (getaddrinfo,
// IPv4 only) and its first address taken. nullopt when it does not resolve.
std::optional<std::string> ResolveHostToIPv4(std::string_view host);

namespace testing {
// Replaces the name lookup (dotted addresses never reach it); null restores
// getaddrinfo.
using NameLookup = std::optional<std::string> (*)(std::string_view name);
void SetNameLookupForTesting(NameLookup lookup);
}  // namespace testing

}  // namespace pellamy
