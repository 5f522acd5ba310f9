// The DEVMODE entries the spooler and GDI call: conversion between DEVMODE
// versions and the driver default, the device-capability queries, and the
// spooler's question whether a job may print.
#include <algorithm>
#include <cstring>

#include "driver_common/default_settings.h"
#include "driver_common/device_capabilities.h"
#include "driver_common/devmode_build.h"
#include "driver_common/devmode_copy.h"
#include "driver_common/devmode_validate.h"
#include "driver_common/paper_names.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "module_state.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/spooler/printer_driver.h"
#include "platform/spooler/spooler.h"

#define CADDOW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr LONG kDriverDevModeSize = sizeof(DRVDEVMODE);

// The DEVMODE a capability query answers from: the caller's, validated on a
// copy (the query never writes into the caller's record), or rebuilt from the
// queue's settings when it does not validate.
void PrepareCapabilityDevMode(HANDLE printer, const DEVMODEW& given, DRVDEVMODE& devmode) {
  if (given.dmSize == sizeof(DEVMODEW)) {
    std::memcpy(&devmode, &given, sizeof(DRVDEVMODE));
    if (driver_common::ValidateDevMode(devmode)) return;
  }
  DRVSETTINGS* settings = driver_common::GetPrinterDataFromRegistry(printer);
  DRVSETTINGS defaults;
  if (settings == nullptr) driver_common::SetDefaultSettings(defaults);
  driver_common::DevModeFromSettings(devmode, settings != nullptr ? settings : &defaults);
  if (settings != nullptr) GlobalFree(settings);
}

}  // namespace

CADDOW_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                     DWORD fMode) {
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (fMode != CDM_DRIVER_DEFAULT) return driver_common::ConvertDevModeCopy(fMode, pdmIn, pdmOut, pcbNeeded);

  if (pdmOut == nullptr || *pcbNeeded < kDriverDevModeSize) {
    *pcbNeeded = kDriverDevModeSize;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *pcbNeeded = kDriverDevModeSize;
  driver_common::ScopedPrinter printer(pPrinterName, 0);
  if (!printer.is_open()) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The driver's default, never the queue's: a queue set to A3 still gives
  // the regional default paper.
  DRVSETTINGS defaults;
  driver_common::SetDefaultSettings(defaults);
  driver_common::DevModeFromSettings(*reinterpret_cast<DRVDEVMODE*>(pdmOut), &defaults);
  return TRUE;
}

CADDOW_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, PWSTR /*pDeviceName*/, WORD iDevCap, void* pvOutput,
                                          PDEVMODEW pDevMode) {
  if (pDevMode != nullptr &&
      (pDevMode->dmSize < sizeof(DEVMODEW) || pDevMode->dmDriverExtra < kDriverExtraSize)) {
    return driver_common::kCapabilityUnknown;
  }
  // The queue's names are kept and the paper names loaded before a DEVMODE
  // is rebuilt: a DEVMODE rebuilt from the queue's settings takes the
  // queue's paper only once the paper names are there.
  caddow::KeepQueueNames(hPrinter);
  driver_common::LoadPaperNames();
  if (pDevMode == nullptr) return driver_common::AnswerDeviceCapability(iDevCap, pvOutput, nullptr);
  DRVDEVMODE devmode;
  PrepareCapabilityDevMode(hPrinter, *pDevMode, devmode);
  return driver_common::AnswerDeviceCapability(iDevCap, pvOutput, &devmode.dm);
}

CADDOW_EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO /*pDQPInfo*/) { return TRUE; }
