// faxadmin as an administrator runs it: its commands, their answers and the
// machine they leave behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace {

platform::testing::ProgramResult Faxadmin(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
  return platform::testing::RunProgram(arguments);
}

TEST(Faxadmin, RefusesWhatItCannotDo) {
  platform::testing::TempMachineRoot root;
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  const Case cases[] = {
      {{}, 2},
      {{"frobnicate"}, 2},
      {{"add-port", "P"}, 2},
      {{"add-port", "P", "127.0.0.1", "0"}, 2},
      {{"add-port", "P", "127.0.0.1", "65536"}, 2},
      {{"add-port", "P", "127.0.0.1", "91x"}, 2},
      {{"add-queue", "Fax"}, 2},
      {{"add-queue", "Fax", "NoSuchPort"}, 1},
      {{"delete-queue", "Nowhere"}, 1},
      {{"install", "/nonexistent-build-folder"}, 1},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& a : c.arguments) line += a + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(Faxadmin(c.arguments).exit_code, c.exit_code);
  }
}

TEST(Faxadmin, ListsTheQueuesAndPortsItMade) {
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(Faxadmin({"install", DRIVER_BUILD_FOLDER}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-port", "Device", "127.0.0.1", "9101"}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-queue", "Office Fax", "Device"}).exit_code, 0);
  auto listed = Faxadmin({"list"});
  ASSERT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.output.find("Office Fax  port Device  driver Norvane Fax"), std::string::npos) << listed.output;
  EXPECT_NE(listed.output.find("Device  TCPMON.DLL"), std::string::npos) << listed.output;
  ASSERT_EQ(Faxadmin({"delete-queue", "Office Fax"}).exit_code, 0);
  EXPECT_EQ(Faxadmin({"list"}).output.find("Office Fax"), std::string::npos);
}

// A job still being spooled is listed under its queue, with its document.
TEST(Faxadmin, ListsAQueuesJobs) {
  platform::testing::TempMachineRoot root;
  ASSERT_EQ(Faxadmin({"install", DRIVER_BUILD_FOLDER}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-port", "Device", "127.0.0.1", "9101"}).exit_code, 0);
  ASSERT_EQ(Faxadmin({"add-queue", "Office Fax", "Device"}).exit_code, 0);
  EXPECT_EQ(Faxadmin({"list"}).output.find("  job "), std::string::npos);

  std::u16string queue = u"Office Fax";
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(queue.data(), &printer, nullptr));
  std::u16string document = u"Quarterly report";
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(job, 0u);
  auto listed = Faxadmin({"list"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_NE(listed.output.find("  Office Fax  port Device  driver Norvane Fax\n  job " + std::to_string(job) +
                               "  Quarterly report  "),
            std::string::npos)
      << listed.output;
  EXPECT_NE(listed.output.find("  status 0x8\n"), std::string::npos) << listed.output;
  AbortPrinter(printer);
  ClosePrinter(printer);
}

}  // namespace
