// IPv4 addresses of this computer and of other hosts, and the address checks.
//
// This computer's address is the first IPv4 address of an interface that is
// up and not a loopback: resolving the host name, as Windows does, often
// gives 127.0.1.1 on Linux, which the device cannot answer. Only when no such
// interface exists is the host name resolved.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "platform/base/code_page.h"
#include "platform/base/unicode.h"

namespace {

std::string DottedText(const in_addr& address) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address, text, sizeof(text));
  return text;
}

std::optional<std::string> FirstInterfaceAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    found = DottedText(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr);
  }
  freeifaddrs(list);
  return found;
}

std::optional<std::string> ResolveHost(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* result = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || !result) return std::nullopt;
  std::string text = DottedText(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr);
  freeaddrinfo(result);
  return text;
}

std::optional<std::string> ThisComputerAddress() {
  if (auto address = FirstInterfaceAddress()) return address;
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) != 0) return std::nullopt;
  return ResolveHost(host);
}

// Copies text into a caller's buffer of `chars` characters; FALSE when it does not fit.
BOOL CopyOut(std::u16string_view text, LPWSTR out, DWORD chars) {
  if (!out || chars == 0 || text.size() >= chars) return FALSE;
  text.copy(out, text.size());
  out[text.size()] = 0;
  return TRUE;
}

template <class Char>
bool IsDottedQuad(const Char* text, int max_digits) {
  if (!text || !*text) return false;
  int groups = 0;
  const Char* p = text;
  for (;;) {
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      ++digits;
      ++p;
    }
    if (digits == 0 || (max_digits > 0 && digits > max_digits)) return false;
    ++groups;
    if (*p == 0) return groups == 4;
    if (*p != '.' || groups == 4) return false;
    ++p;
  }
}

}  // namespace

extern "C" BOOL WINAPI GetIPAdddress(LPSTR out) {
  if (!out) return FALSE;
  std::strcpy(out, "127.0.0.1");
  auto address = ThisComputerAddress();
  if (!address || address->size() > 15) return FALSE;
  std::strcpy(out, address->c_str());
  return TRUE;
}

extern "C" BOOL WINAPI GetIPAdddressW(LPWSTR out) {
  if (!out) return FALSE;
  char ansi[16] = {};
  if (!GetIPAdddress(ansi)) {
    out[0] = 0;
    return FALSE;
  }
  return CopyOut(platform::AnsiToWide(ansi).value_or(std::u16string()), out, 128);
}

extern "C" BOOL WINAPI GetPCIPAddressW(LPCWSTR host, LPWSTR out, DWORD out_chars) {
  std::optional<std::string> address;
  if (!host || !*host) {
    address = ThisComputerAddress();
  } else {
    address = ResolveHost(platform::Utf16ToUtf8(platform::WideView(host)));
  }
  if (!address) return FALSE;
  return CopyOut(platform::Utf8ToUtf16(*address), out, out_chars);
}

extern "C" BOOL WINAPI IPtoPCNameW(LPCWSTR address, LPWSTR out, DWORD out_chars) {
  if (!address || !ChkIPv4W(address)) return FALSE;
  sockaddr_in socket_address{};
  socket_address.sin_family = AF_INET;
  if (inet_pton(AF_INET, platform::Utf16ToUtf8(platform::WideView(address)).c_str(), &socket_address.sin_addr) != 1) {
    return FALSE;
  }
  char host[256] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&socket_address), sizeof(socket_address), host, sizeof(host),
                  nullptr, 0, NI_NAMEREQD) != 0) {
    return FALSE;
  }
  return CopyOut(platform::Utf8ToUtf16(host), out, out_chars);
}

extern "C" BOOL WINAPI ChkIPv4(LPCSTR text) { return IsDottedQuad(text, 0) ? TRUE : FALSE; }

extern "C" BOOL WINAPI ChkIPv4W(LPCWSTR text) { return IsDottedQuad(text, 3) ? TRUE : FALSE; }
