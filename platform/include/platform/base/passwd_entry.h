// An account's entry in the passwd database, read with the reentrant calls:
// getpwuid and getpwnam hand every caller one static record that the next
// call, on any thread, overwrites.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct PasswdEntry {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;
  std::string shell;
};

// The entry of the account, or nullopt when there is none (or it cannot be
// read).
std::optional<PasswdEntry> ReadPasswdEntry(uid_t uid);
std::optional<PasswdEntry> ReadPasswdEntry(std::string_view name);

}  // namespace platform
