// Fax queues added as Add Printer adds them: a queue that does not get the
// driver's default settings is not left behind.
#include "driver_setup/fax_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_setup/driver_install.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/kernel/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"
#include "temp_machine_root.h"

namespace driver_setup {
namespace {

// The driver folder of the test's machine root.
std::filesystem::path DriverFolder() { return *platform::GetMachineFolder(platform::MachineFolder::kDrivers); }

// How many queues the spooler lists.
DWORD ListedQueueCount() {
  DWORD needed = 0;
  DWORD count = 0;
  if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count)) return count;
  std::vector<std::uint64_t> buffer((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, reinterpret_cast<LPBYTE>(buffer.data()), needed, &needed,
                     &count)) {
    ADD_FAILURE() << "the spooler does not list its queues, error " << GetLastError();
  }
  return count;
}

// Whether queue `name` still opens.
bool QueueOpens(std::u16string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return false;
  ClosePrinter(printer);
  return true;
}

// The dmDriverExtra of the queue's default DEVMODE; -1 without one.
int DefaultDevModeExtra(std::u16string name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return -1;
  auto info = platform::ReadSpoolerRecord<PRINTER_INFO_2W>(
      [&](LPBYTE buffer, DWORD size, LPDWORD needed) { return GetPrinterW(printer, 2, buffer, size, needed); });
  ClosePrinter(printer);
  if (!info || info->get()->pDevMode == nullptr) return -1;
  return info->get()->pDevMode->dmDriverExtra;
}

TEST(AddFaxQueue, WithoutTheDriversConfigurationNoQueueIsLeft) {
  platform::testing::TempMachineRoot root;
  std::string error;
  ASSERT_TRUE(RegisterDriver(error)) << error;  // the driver folder holds no Caddow.so
  EXPECT_FALSE(AddFaxQueue(u"Fax", u"FILE:", error));
  EXPECT_NE(error.find("no default settings"), std::string::npos) << error;
  EXPECT_FALSE(QueueOpens(u"Fax"));
  EXPECT_EQ(ListedQueueCount(), 0u);

  // Nothing stands in the way of the same queue once the driver is whole.
  ASSERT_TRUE(InstallDriver(DRIVER_BUILD_FOLDER).ok);
  ASSERT_TRUE(AddFaxQueue(u"Fax", u"FILE:", error)) << error;
  EXPECT_EQ(DefaultDevModeExtra(u"Fax"), 4876);
}

// The driver's printer events ran when the queue was made; deleting it runs
// the driver's delete event, where the driver removes what it made.
TEST(InstallDriver, TheSnmpLibraryLoadsFromTheDriverFolderWithItsPlatformLibrary) {
  // The settings plug-in loads Sorvald.so from its own folder; the library
  // it needs there, libplatform_snmp.so, comes with the installation.
  platform::testing::TempMachineRoot root;
  ASSERT_TRUE(InstallDriver(DRIVER_BUILD_FOLDER).ok);
  EXPECT_TRUE(std::filesystem::exists(DriverFolder() / "libplatform_snmp.so"));
  const auto library = (DriverFolder() / "Sorvald.so").u16string();
  HMODULE module = LoadLibraryW(library.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_NE(GetProcAddress(module, "SNMPOpenW"), nullptr);
  FreeLibrary(module);
}

TEST(AddFaxQueue, AQueueTheDriverGivesNoSettingsIsDeletedWithItsDriversState) {
  platform::testing::TempMachineRoot root;
  const std::filesystem::path log = root.path() / "events.log";
  setenv("REFUSING_CONFIG_LOG", log.c_str(), 1);
  std::filesystem::copy_file(REFUSING_CONFIG_LIBRARY, DriverFolder() / "Caddow.so");
  std::string error;
  ASSERT_TRUE(RegisterDriver(error)) << error;
  EXPECT_FALSE(AddFaxQueue(u"Fax", u"FILE:", error));
  unsetenv("REFUSING_CONFIG_LOG");
  EXPECT_NE(error.find("no default settings"), std::string::npos) << error;
  EXPECT_FALSE(QueueOpens(u"Fax"));
  EXPECT_EQ(ListedQueueCount(), 0u);

  std::vector<std::string> events;
  std::ifstream file(log);
  for (std::string line; std::getline(file, line);) events.push_back(line);
  const std::vector<std::string> expected = {
      std::to_string(PRINTER_EVENT_INITIALIZE) + "|Fax",
      std::to_string(PRINTER_EVENT_DELETE) + "|Fax",
  };
  EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace driver_setup
