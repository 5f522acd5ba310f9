// The machine's databases are private: the registry and the spooler's
// database (and their WAL files) are 0600 whatever the umask.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"

namespace {

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(MachineDatabases, ArePrivateWhateverTheUmask) {
  platform::testing::TempMachineRoot root;
  const mode_t saved = ::umask(0);
  HKEY key = nullptr;
  const LONG created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Private", 0, nullptr, 0, KEY_ALL_ACCESS,
                                       nullptr, &key, nullptr);
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
  ::umask(saved);
  ASSERT_EQ(created, ERROR_SUCCESS);
  RegCloseKey(key);
  for (const char* name : {"registry.db", "registry.db-wal", "spooler.db", "spooler.db-wal"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(root.path() / name));
    EXPECT_EQ(ModeOf(root.path() / name), 0600u);
  }
}

}  // namespace
