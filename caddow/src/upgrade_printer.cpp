// DrvUpgradePrinter: the spooler installs a new version of the driver for a
// queue; the plug-in has nothing to convert and only checks that the queue
// is there and its own.
#include "driver_common/printer_handle.h"
#include "platform/base/last_error.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"

extern "C" __attribute__((visibility("default"))) BOOL DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  if (Level != 1 || pDriverUpgradeInfo == nullptr) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(pDriverUpgradeInfo);
  driver_common::ScopedPrinter printer(info->pPrinterName, PRINTER_ALL_ACCESS);
  if (!printer.is_open()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  return TRUE;
}
