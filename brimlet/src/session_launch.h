// The inside of the launches in the console user's session: the operating
// system class that picks the launch path.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/types.h"

namespace brimlet {

// The classes of the operating system's version, as the launches tell them
// apart. The numbers are the system's own (class 2 and up has console
// sessions; class 1 launches through explorer.exe's token).
enum class OsClass : int {
  kUnknown = 0,      // older than 5.0, or the version cannot be read
  kWindows2000 = 1,  // 5.0
  kXp = 2,           // 5.1 and 5.2
  kVista = 3,        // 6.x
  kNewer = 4,        // 7 and later
};

struct OsVersion {
  DWORD major = 0;
  DWORD minor = 0;
};

// The class of a version, and the word the log writes for it.
struct OsClassInfo {
  OsClass os_class;
  std::u16string_view log_word;
};
OsClassInfo ClassifyOsVersion(std::optional<OsVersion> version);

// GetOSVer: the class of the running system, written to the log.
OsClass GetOSVer();

namespace testing {
// Makes GetOSVer see `version` (nullopt: a version that cannot be read)
// until ResetOsVersionForTesting.
void SetOsVersionForTesting(std::optional<OsVersion> version);
void ResetOsVersionForTesting();
}  // namespace testing

}  // namespace brimlet
