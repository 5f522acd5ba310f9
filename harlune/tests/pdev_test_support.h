// A fax queue in a fresh machine root and the driver's DEVMODE for the PDEV
// tests: DrvEnablePDEV gets a real printer handle from the spooler.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "caddow/settings_records.h"
#include "driver_common/default_settings.h"
#include "driver_common/devmode_build.h"
#include "driver_hooks.h"
#include "job_state.h"
#include "pdev.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace harlune::test {

inline constexpr char16_t kTcpPort[] = u"IP_127.0.0.1";
// A log address that counts as printing to the queue's port.
inline constexpr char16_t kPortLogAddress[] = u"Fax, Port IP_127.0.0.1";

// The driver's default DEVMODE with A4 portrait at 200 dpi.
inline std::unique_ptr<DRVDEVMODE> DefaultDevMode() {
  auto devmode = std::make_unique<DRVDEVMODE>();
  DRVSETTINGS settings{};
  driver_common::SetDefaultSettings(settings);
  driver_common::DevModeFromSettings(*devmode, &settings);
  devmode->dm.dmPaperSize = DMPAPER_A4;
  devmode->Blocks.DocumentSize = kOwnCodeA4;
  devmode->Blocks.SecondPaperCode = kOwnCodeA4;
  devmode->dm.dmPrintQuality = 200;
  devmode->dm.dmYResolution = 200;
  return devmode;
}

class QueueFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetJobStateForDriver(); JobState().has_first_devmode = false; }
  void TearDown() override { ResetJobStateForDriver(); JobState().has_first_devmode = false; }

  // DrvEnablePDEV on `printer` with `devmode`; GDIINFO and DEVINFO are kept.
  PDEV* Enable(HANDLE printer, DRVDEVMODE* devmode, const char16_t* log_address = kPortLogAddress) {
    HSURF patterns[4] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3),
                         reinterpret_cast<HSURF>(4)};
    DHPDEV dhpdev = DrvEnablePDEV(reinterpret_cast<DEVMODEW*>(devmode), const_cast<LPWSTR>(log_address), 3, patterns,
                                  sizeof gdi_info_, reinterpret_cast<ULONG*>(&gdi_info_), sizeof dev_info_, &dev_info_,
                                  nullptr, nullptr, printer);
    patterns_cleared_ = patterns[0] == nullptr && patterns[2] == nullptr && patterns[3] != nullptr;
    return reinterpret_cast<PDEV*>(dhpdev);
  }

  platform::testing::TempMachineRoot root_;
  bool port_added_ = platform::AddStandardTcpIpPort(kTcpPort, u"127.0.0.1") != FALSE;
  driver_common::test::TestPrinter tcp_queue_{u"Fax", kTcpPort};
  driver_common::test::TestPrinter file_queue_{u"FaxFile", u"FILE:"};
  GDIINFO gdi_info_{};
  DEVINFO dev_info_{};
  bool patterns_cleared_ = false;
};

}  // namespace harlune::test
