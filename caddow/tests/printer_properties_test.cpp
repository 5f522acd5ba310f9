// PrinterProperties of the installed plug-in on a machine whose common
// property-sheet UI is missing: the call fails with the loader's error
// rather than reporting a sheet that was never shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_common/printer_handle.h"
#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace {

using PFN_PrinterProperties = BOOL (*)(void* hWnd, HANDLE hPrinter);

// The queue is installed and set up through the admin program, then compstui.so is deleted from
// the drivers folder, so the plug-in's PrinterProperties has no sheet service to load.
TEST(PrinterProperties, FailsWhenTheSheetServiceCannotBeLoaded) {
  platform::testing::TempMachineRoot root;
  for (std::vector<std::string> arguments : {std::vector<std::string>{"install", DRIVER_BUILD_FOLDER},
                                             std::vector<std::string>{"add-port", "Device", "127.0.0.1", "9100"},
                                             std::vector<std::string>{"add-queue", "Fax", "Device"}}) {
    // The program path goes in front, which leaves the subcommand at arguments[1] for the failure
    // message.
    arguments.insert(arguments.begin(), FAXADMIN_PROGRAM);
    auto result = platform::testing::RunProgram(arguments);
    ASSERT_EQ(result.exit_code, 0) << arguments[1] << ": " << result.errors;
  }
  auto drivers = platform::GetMachineFolder(platform::MachineFolder::kDrivers);
  ASSERT_TRUE(drivers);
  // std::filesystem::remove answers false when nothing was there, so this shows the file existed
  // and that the later failure follows from its removal.
  ASSERT_TRUE(std::filesystem::remove(*drivers / "compstui.so")) << "the installation carries the sheet service";

  HMODULE caddow = LoadLibraryW(platform::FromPath(*drivers / "Caddow.so").c_str());
  ASSERT_NE(caddow, nullptr);
  // The export is looked up by name in the loaded Caddow.so and called through
  // PFN_PrinterProperties with no owner window.
  auto properties = reinterpret_cast<PFN_PrinterProperties>(GetProcAddress(caddow, "PrinterProperties"));
  ASSERT_NE(properties, nullptr);
  driver_common::ScopedPrinter printer(u"Fax", PRINTER_ALL_ACCESS);
  ASSERT_TRUE(printer.is_open());
  // Clearing the error first means a non-zero value afterwards was set during the call.
  SetLastError(0);
  EXPECT_FALSE(properties(nullptr, printer.get()));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  FreeLibrary(caddow);
}

}  // namespace
