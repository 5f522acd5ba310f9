// Reading passwd entries (passwd_entry.h).
#include "platform/base/passwd_entry.h"

#include <pwd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

// The buffer grows until the entry fits, up to a bound on a database that
// answers nonsense.
template <typename Lookup>
std::optional<PasswdEntry> ReadWith(Lookup lookup) {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = lookup(entry, buffer, found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr) return std::nullopt;
    return PasswdEntry{entry.pw_uid, entry.pw_gid, entry.pw_name ? entry.pw_name : "",
                       entry.pw_dir ? entry.pw_dir : "", entry.pw_shell ? entry.pw_shell : ""};
  }
}

}  // namespace

std::optional<PasswdEntry> ReadPasswdEntry(uid_t uid) {
  return ReadWith([uid](passwd& entry, std::vector<char>& buffer, passwd*& found) {
    return ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
  });
}

std::optional<PasswdEntry> ReadPasswdEntry(std::string_view name) {
  const std::string text(name);
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return ReadWith([&text](passwd& entry, std::vector<char>& buffer, passwd*& found) {
    return ::getpwnam_r(text.c_str(), &entry, buffer.data(), buffer.size(), &found);
  });
}

}  // namespace platform
