#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brimlet/utilities.h"
#include "client_id.h"
#include "job_state.h"
#include "pdev.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace harlune {
namespace {

// A job on a queue, submitted while machine.ini names `computer`.
DWORD SubmitJob(const driver_common::test::TestPrinter& printer, const std::filesystem::path& output) {
  std::u16string document = u"doc";
  std::u16string file = output.u16string();
  DOC_INFO_1W info{document.data(), file.data(), nullptr};
  return StartDocPrinterW(printer.handle(), 1, reinterpret_cast<LPBYTE>(&info));
}

TEST(ClientId, IsTheJobsMachineWhenItFits) {
  struct Case {
    const char* computer;
    const char16_t* client_id;
  };
  constexpr Case kCases[] = {
      {"FAXHOST", u"FAXHOST"},
      {"ABCDEFGHIJKLMNO", u"ABCDEFGHIJKLMNO"},  // 15 characters and the terminator fit
      {"ABCDEFGHIJKLMNOP", u""},                // 16 do not: the id stays empty
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.computer);
    platform::testing::TempMachineRoot root;
    root.WriteMachineIni(std::string("ComputerName=") + c.computer + "\n");
    driver_common::test::TestPrinter printer(u"Fax");
    const DWORD job = SubmitJob(printer, root.path() / "out.prn");
    ASSERT_NE(job, 0u);
    PDEV pdev;
    std::copy_n(u"Fax", 4, pdev.printer_name);
    pdev.page.job_id = job;
    GetClientPCIPAddress(pdev);
    EXPECT_EQ(std::u16string(JobState().client_id), c.client_id);
    EndDocPrinter(printer.handle());
  }
}

TEST(ClientId, IsThisMachinesAddressWhenTheJobCannotBeRead) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("ComputerName=FAXHOST\n");
  driver_common::test::TestPrinter printer(u"Fax");
  PDEV pdev;
  std::copy_n(u"Fax", 4, pdev.printer_name);
  pdev.page.job_id = 4711;  // no such job
  WCHAR address[128] = {};
  const bool has_address = GetIPAdddressW(address) != FALSE;
  GetClientPCIPAddress(pdev);
  EXPECT_EQ(std::u16string(JobState().client_id), has_address ? std::u16string(address) : std::u16string());
}

}  // namespace
}  // namespace harlune
