#include "platform/base/machine_root.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/account.h"
#include "temp_machine_root.h"

namespace platform {
namespace {

mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(MachineRoot, FollowsTheEnvironmentAndMakesFoldersWithTheirModes) {
  testing::TempMachineRoot root;
  EXPECT_EQ(MachineRoot(), root.path());
  auto pipe = GetMachineFolder(MachineFolder::kPipe);
  ASSERT_TRUE(pipe);
  EXPECT_EQ(*pipe, root.path() / "pipe");
  EXPECT_EQ(ModeOf(*pipe), 0700u);
  auto drivers = GetMachineFolder(MachineFolder::kDrivers);
  ASSERT_TRUE(drivers);
  EXPECT_EQ(ModeOf(*drivers), 0755u);

  testing::TempMachineRoot second;
  EXPECT_EQ(MachineRoot(), second.path()) << "the root is not cached";
}

TEST(MachineRoot, ReadsSettingsWithDefaults) {
  testing::TempMachineRoot root;
  MachineSettings defaults = ReadMachineSettings();
  EXPECT_EQ(defaults.ansi_code_page, 932u);
  EXPECT_EQ(defaults.snmp_port, 161u);
  EXPECT_FALSE(defaults.computer_name.empty());
  EXPECT_LE(defaults.computer_name.size(), 15u);
  EXPECT_EQ(defaults.console_user, PosixUserName());

  root.WriteMachineIni(
      "ansicodepage = 1252\nComputerName=FAXHOST\nConsoleUser=alice\nExtraCAFile=/etc/ca.pem\nSnmpPort=abc\n");
  MachineSettings set = ReadMachineSettings();
  EXPECT_EQ(set.ansi_code_page, 1252u);
  EXPECT_EQ(set.computer_name, u"FAXHOST");
  EXPECT_EQ(set.console_user, u"alice");
  EXPECT_EQ(set.extra_ca_file, u"/etc/ca.pem");
  EXPECT_EQ(set.snmp_port, 161u) << "a malformed number keeps the default";
}

// The settings are read on any thread: the spooler side and a watch thread
// read the computer name at the same moment.
TEST(MachineRoot, SettingsReadFromManyThreadsAtOnceAgree) {
  platform::testing::TempMachineRoot root;
  const std::u16string user = PosixUserName();
  std::vector<std::thread> readers;
  std::atomic<int> disagreements{0};
  for (int t = 0; t < 8; ++t) {
    readers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        if (PosixUserName() != user || ReadMachineSettings().console_user != user) ++disagreements;
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(disagreements, 0);
}

TEST(Account, SystemAccountHasItsOwnNameAndHive) {
  SetLocalSystemAccount(true);
  EXPECT_TRUE(IsLocalSystemAccount());
  EXPECT_EQ(CurrentAccountName(), u"SYSTEM");
  EXPECT_EQ(CurrentUserHiveName(), u"S-1-5-18");
  SetLocalSystemAccount(false);
  EXPECT_EQ(CurrentAccountName(), PosixUserName());
  EXPECT_EQ(CurrentUserHiveName(), PosixUserName());
}

}  // namespace
}  // namespace platform
