// The library against the device simulator's SNMP agent, as the settings
// plug-in will ask it: version 1, community "tarnox", sysDescr.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devsim_process.h"
#include "sorvald_library.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace {

TEST(SorvaldDevsim, ReadsTheDevicesDescriptionFromTheSimulator) {
  platform::testing::TempFolder folder;
  const auto fixture = folder.path() / "fixture.ini";
  std::ofstream(fixture) << "[device]\nsys_descr = Norvane MF-7350 fax\n";
  devsim::testing::DevsimProcess devsim;
  std::string error;
  ASSERT_TRUE(devsim.Start(DEVSIM_PROGRAM, folder.path() / "jobs", {"--snmp-port", "0", "--fixture", fixture.string()},
                           error))
      << error;

  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("SnmpPort=" + std::to_string(devsim.snmp_port()) + "\n");
  sorvald_test::SorvaldLibrary library;
  ASSERT_TRUE(library.complete());
  HANDLE session = library.OpenW(SNMP_VERSION_1, u"127.0.0.1", u"tarnox");
  ASSERT_NE(session, nullptr);
  SNMPVALUE value{};
  ASSERT_TRUE(library.GetW(session, u"1.3.6.1.2.1.1.1.0", &value));
  EXPECT_EQ(value.type, SNMPVALUE_OCTETS);
  EXPECT_EQ(std::u16string(static_cast<const WCHAR*>(value.data)), u"Norvane MF-7350 fax");
  library.ReleaseValueW(&value);
  library.Close(session);
}

}  // namespace
