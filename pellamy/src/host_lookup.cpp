/*
 * Turns a host into a dotted IPv4 address. Text that inet_aton reads is written back in dotted
 * form, and anything else goes to one name lookup. That lookup is the test hook held in an atomic
 * pointer when one is set, else getaddrinfo limited to IPv4 stream entries, whose first usable
 * address is taken.
 */
#include "host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>

namespace pellamy {
namespace {

std::atomic<testing::NameLookup> g_lookup{nullptr};

std::string Dotted(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

std::optional<std::string> LookUpName(std::string_view name) {
  const std::string host(name);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  std::optional<std::string> address;
  for (addrinfo* entry = found; entry != nullptr && !address; entry = entry->ai_next) {
    // Entries of another family, or with an address shorter than sockaddr_in, are skipped; the
    // loop stops at the first address copied.
    if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, entry->ai_addr, sizeof(ipv4));
    address = Dotted(ipv4.sin_addr);
  }
  freeaddrinfo(found);
  return address;
}

}  // namespace

std::optional<std::string> ResolveHostToIPv4(std::string_view host) {
  // Embedded NULs are refused because the C-string calls below would read only the text before
  // them.
  if (host.empty() || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(host);
  // The forms inet_addr reads (dotted, with fewer parts, octal or hex
  // parts) come back in plain dotted form.
  in_addr address{};
  if (inet_aton(text.c_str(), &address) != 0) return Dotted(address);
  // The hook is loaded once, so this call uses a single lookup even if the hook is replaced
  // meanwhile.
  const testing::NameLookup lookup = g_lookup.load();
  return lookup != nullptr ? lookup(host) : LookUpName(host);
}

namespace testing {
void SetNameLookupForTesting(NameLookup lookup) { g_lookup = lookup; }
}  // namespace testing

}  // namespace pellamy
