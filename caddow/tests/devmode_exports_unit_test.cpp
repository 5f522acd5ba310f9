#include <gtest/gtest.h>

#include <vector>

#include "caddow/settings_records.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_common/driver_config.h"
#include "module_state.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "test_printer.h"

extern "C" BOOL DrvConvertDevMode(LPWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);
extern "C" DWORD DrvDeviceCapabilities(HANDLE, PWSTR, WORD, void*, PDEVMODEW);
extern "C" BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO);

namespace {

class DevModeEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override { driver_common::testing::SetModuleDirForTesting(u"/nonexistent-plugin-folder"); }
  void TearDown() override { driver_common::testing::SetModuleDirForTesting(u""); }
  platform::testing::TempMachineRoot root_;
  driver_common::test::TestPrinter printer_{u"Fax", u"FILE:"};
};

TEST_F(DevModeEntriesTest, TheDriverDefaultIsNeverTheQueues) {
  DRVSETTINGS a3;
  driver_common::SetDefaultSettings(a3);
  a3.PaperIndex = 4;  // A3
  a3.Blocks.DocumentSize = 6;
  ASSERT_TRUE(printer_.SetBinary(u"PrinterData", std::span(reinterpret_cast<const BYTE*>(&a3), sizeof(a3))));
  ASSERT_TRUE(printer_.SetDword(u"PrinterDataSize", sizeof(a3)));

  std::u16string name = u"Fax";
  LONG size = 100;
  DRVDEVMODE devmode{};
  EXPECT_FALSE(DrvConvertDevMode(name.data(), nullptr, &devmode.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(size, 5096);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(DrvConvertDevMode(name.data(), nullptr, &devmode.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(devmode.dm.dmSize, 220);
  EXPECT_EQ(devmode.dm.dmDriverExtra, 4876);
  EXPECT_EQ(devmode.dm.dmPaperSize, DMPAPER_LETTER) << "the regional default (no win.ini: US), not A3";

  std::u16string missing = u"Nowhere";
  EXPECT_FALSE(DrvConvertDevMode(missing.data(), nullptr, &devmode.dm, &size, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  EXPECT_FALSE(DrvConvertDevMode(name.data(), nullptr, &devmode.dm, nullptr, CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DevModeEntriesTest, CapabilitiesAnswerFromASoundDevMode) {
  DRVDEVMODE devmode{};
  driver_common::DevModeFromSettings(devmode, nullptr);
  EXPECT_EQ(DrvDeviceCapabilities(printer_.handle(), nullptr, DC_SIZE, nullptr, &devmode.dm), 220u);
  EXPECT_EQ(DrvDeviceCapabilities(printer_.handle(), nullptr, DC_FIELDS, nullptr, nullptr), 0x13703u);

  DRVDEVMODE broken = devmode;
  broken.dm.dmSpecVersion = 0x300;
  broken.dm.dmFields = 0x1;
  EXPECT_EQ(DrvDeviceCapabilities(printer_.handle(), nullptr, DC_FIELDS, nullptr, &broken.dm), 0x11703u)
      << "rebuilt from the queue's settings";
  EXPECT_EQ(broken.dm.dmFields, 0x1u) << "the caller's DEVMODE is not written";

  DEVMODEW short_one{};
  short_one.dmSize = 220;
  short_one.dmDriverExtra = 16;
  EXPECT_EQ(DrvDeviceCapabilities(printer_.handle(), nullptr, DC_SIZE, nullptr, &short_one), 0xFFFFFFFFu);
  EXPECT_TRUE(DevQueryPrintEx(nullptr));
}

// The capability query keeps the names of the queue it answers for, for the
// pages that show them; a queue that cannot be read leaves no names of
// another queue behind, and the query still answers.
TEST_F(DevModeEntriesTest, CapabilitiesKeepTheQueuesNamesForTheModule) {
  const std::u16string port = platform::FromPath(root_.path() / "other.prn");
  ASSERT_TRUE(platform::AddLocalPort(port));
  driver_common::test::TestPrinter other(u"Other Fax", port);
  struct Case {
    HANDLE printer;
    caddow::QueueNames expected;
  };
  const Case cases[] = {
      {printer_.handle(), {u"Test Fax Driver", u"FILE:", u"Fax"}},
      {other.handle(), {u"Test Fax Driver", port, u"Other Fax"}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.expected.printer));
    EXPECT_EQ(DrvDeviceCapabilities(c.printer, nullptr, DC_SIZE, nullptr, nullptr), 220u);
    caddow::QueueNames kept = caddow::KeptQueueNames();
    EXPECT_EQ(kept.driver, c.expected.driver);
    EXPECT_EQ(kept.port, c.expected.port);
    EXPECT_EQ(kept.printer, c.expected.printer);
  }
}

}  // namespace
