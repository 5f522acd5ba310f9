// machine.ini's SnmpPort set by the default device, read back by the
// platform's own reader of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine_setting.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MachineSetting, SetsTheKeyAndKeepsTheRestOfTheFile) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file
    const char* after;
  };
  constexpr Case kCases[] = {
      {"no file", nullptr, "[Machine]\nSnmpPort=16161\n"},
      {"no section", "[Other]\nSnmpPort=1\n", "[Other]\nSnmpPort=1\n[Machine]\nSnmpPort=16161\n"},
      {"no key", "[machine]\nComputerName=FAXHOST\n", "[machine]\nSnmpPort=16161\nComputerName=FAXHOST\n"},
      {"the key replaced, whatever its case",
       "[Machine]\nComputerName=FAXHOST\n snmpport = 161\nConsoleUser=alice\n",
       "[Machine]\nComputerName=FAXHOST\nSnmpPort=16161\nConsoleUser=alice\n"},
      {"only the first of two", "[Machine]\nSnmpPort=1\nSnmpPort=2\n", "[Machine]\nSnmpPort=16161\nSnmpPort=2\n"},
      {"another section's key stays", "[Other]\nSnmpPort=1\n[Machine]\nSnmpPort=2\n",
       "[Other]\nSnmpPort=1\n[Machine]\nSnmpPort=16161\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    const auto file = platform::MachineRoot() / "machine.ini";
    if (c.before != nullptr) std::ofstream(file, std::ios::binary) << c.before;
    std::string error;
    ASSERT_TRUE(SetMachineSetting("SnmpPort", "16161", error)) << error;
    EXPECT_EQ(FileText(file), c.after);
    EXPECT_EQ(platform::ReadMachineSettings().snmp_port, 16161u);
  }
}

TEST(MachineSetting, OtherSettingsReadAsBefore) {
  platform::testing::TempMachineRoot root;
  std::ofstream(platform::MachineRoot() / "machine.ini", std::ios::binary)
      << "[Machine]\r\nAnsiCodePage=1252\r\nComputerName=FAXHOST\r\nSnmpPort=161\r\n";
  std::string error;
  ASSERT_TRUE(SetMachineSetting("SnmpPort", "20161", error)) << error;
  const platform::MachineSettings settings = platform::ReadMachineSettings();
  EXPECT_EQ(settings.snmp_port, 20161u);
  EXPECT_EQ(settings.ansi_code_page, 1252u);
  EXPECT_EQ(settings.computer_name, u"FAXHOST");
  // Nothing is left beside the file.
  for (const auto& entry : std::filesystem::directory_iterator(platform::MachineRoot())) {
    EXPECT_FALSE(entry.path().string().ends_with(".new")) << entry.path();
  }
}

}  // namespace
}  // namespace faxprint
