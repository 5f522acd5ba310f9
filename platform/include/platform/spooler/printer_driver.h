// The interface between the spooler (and GDI) and a printer driver's
// user-interface library: the printer events, the DEVMODE conversion modes,
// the device-capability queries and the driver upgrade record.
//
// The spooler loads a driver's configuration file (DRIVER_INFO_3W's
// pConfigFile) and calls these entries by name.
#pragma once

#include "platform/base/types.h"
#include "platform/spooler/devmode.h"

// DrvPrinterEvent events.
inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;
inline constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;
inline constexpr INT PRINTER_EVENT_CACHE_DELETE = 6;
inline constexpr INT PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;
inline constexpr INT PRINTER_EVENT_CONFIGURATION_UPDATE = 8;
// DrvPrinterEvent flags.
inline constexpr DWORD PRINTER_EVENT_FLAG_NO_UI = 0x00000001;

// DrvConvertDevMode modes.
inline constexpr DWORD CDM_CONVERT = 0x01;
inline constexpr DWORD CDM_CONVERT351 = 0x02;
inline constexpr DWORD CDM_DRIVER_DEFAULT = 0x04;

// DrvDeviceCapabilities queries.
inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;

// A point and a size as the capability lists write them.
struct POINT {
  LONG x;
  LONG y;
};
NORVANE_RECORD_SIZE(POINT, 8);

// DrvUpgradePrinter level 1.
struct DRIVER_UPGRADE_INFO_1W {
  LPWSTR pPrinterName;
  LPWSTR pOldDriverDirectory;
};

// DevQueryPrintEx: may the job print with this DEVMODE on this printer?
struct DEVQUERYPRINT_INFO {
  WORD cbSize;
  WORD Level;
  HANDLE hPrinter;
  DEVMODEW* pDevMode;
  LPWSTR pszErrorStr;
  DWORD cchErrorStr;
  DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

// The entries, as the spooler binds them.
using PFN_DrvPrinterEvent = BOOL (*)(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam);
using PFN_DrvUpgradePrinter = BOOL (*)(DWORD Level, LPBYTE pDriverUpgradeInfo);
using PFN_DrvConvertDevMode = BOOL (*)(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                       DWORD fMode);
using PFN_DrvDeviceCapabilities = DWORD (*)(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap, void* pvOutput,
                                            PDEVMODEW pDevMode);
