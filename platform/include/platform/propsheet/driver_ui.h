// The records a printer driver's user-interface entries get from the spooler
// and from applications: the document-properties header (DocumentProperties
// with or without a sheet) and the device-properties header.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;  // in: the bytes pdmOut holds; out: the bytes the driver's DEVMODE needs
  DWORD fMode;  // DM_* (devmode.h)
};
NORVANE_RECORD_SIZE(DOCUMENTPROPERTYHEADER, 48);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, hPrinter, 8);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, pszPrinterName, 16);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, pdmIn, 24);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, pdmOut, 32);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, cbOut, 40);
NORVANE_RECORD_OFFSET(DOCUMENTPROPERTYHEADER, fMode, 44);
using PDOCUMENTPROPERTYHEADER = DOCUMENTPROPERTYHEADER*;

struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;  // DPS_*
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
NORVANE_RECORD_SIZE(DEVICEPROPERTYHEADER, 24);
NORVANE_RECORD_OFFSET(DEVICEPROPERTYHEADER, hPrinter, 8);
NORVANE_RECORD_OFFSET(DEVICEPROPERTYHEADER, pszPrinterName, 16);
using PDEVICEPROPERTYHEADER = DEVICEPROPERTYHEADER*;

// The user may not change the printer's settings.
inline constexpr WORD DPS_NOPERMISSION = 0x0001;

// The mode flag of printing preferences: the sheet edits the user's defaults.
inline constexpr DWORD DM_USER_DEFAULT = 0x0040;
