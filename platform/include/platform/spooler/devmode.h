// DEVMODEW: the device settings that travel with every printer, job and
// device context, and the constants of its fields.
//
// The record is the 220-byte wide form of Windows. A driver appends its own
// private bytes (dmDriverExtra of them) right behind dmSize bytes; the spooler
// and GDI copy dmSize + dmDriverExtra bytes and look at nothing behind the
// standard part.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"

inline constexpr std::size_t CCHDEVICENAME = 32;
inline constexpr std::size_t CCHFORMNAME = 32;

struct DEVMODEW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  WORD dmDriverExtra;
  DWORD dmFields;
  // The printer view of the union that displays use for their position.
  SHORT dmOrientation;
  SHORT dmPaperSize;
  SHORT dmPaperLength;
  SHORT dmPaperWidth;
  SHORT dmScale;
  SHORT dmCopies;
  SHORT dmDefaultSource;
  SHORT dmPrintQuality;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  DWORD dmDisplayFlags;  // shares its place with dmNup
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
NORVANE_RECORD_SIZE(DEVMODEW, 220);
NORVANE_RECORD_OFFSET(DEVMODEW, dmSpecVersion, 64);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDriverVersion, 66);
NORVANE_RECORD_OFFSET(DEVMODEW, dmSize, 68);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDriverExtra, 70);
NORVANE_RECORD_OFFSET(DEVMODEW, dmFields, 72);
NORVANE_RECORD_OFFSET(DEVMODEW, dmOrientation, 76);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPaperSize, 78);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPaperLength, 80);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPaperWidth, 82);
NORVANE_RECORD_OFFSET(DEVMODEW, dmScale, 84);
NORVANE_RECORD_OFFSET(DEVMODEW, dmCopies, 86);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDefaultSource, 88);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPrintQuality, 90);
NORVANE_RECORD_OFFSET(DEVMODEW, dmColor, 92);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDuplex, 94);
NORVANE_RECORD_OFFSET(DEVMODEW, dmYResolution, 96);
NORVANE_RECORD_OFFSET(DEVMODEW, dmTTOption, 98);
NORVANE_RECORD_OFFSET(DEVMODEW, dmCollate, 100);
NORVANE_RECORD_OFFSET(DEVMODEW, dmFormName, 102);
NORVANE_RECORD_OFFSET(DEVMODEW, dmLogPixels, 166);
NORVANE_RECORD_OFFSET(DEVMODEW, dmBitsPerPel, 168);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPelsWidth, 172);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPelsHeight, 176);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDisplayFlags, 180);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDisplayFrequency, 184);
NORVANE_RECORD_OFFSET(DEVMODEW, dmICMMethod, 188);
NORVANE_RECORD_OFFSET(DEVMODEW, dmICMIntent, 192);
NORVANE_RECORD_OFFSET(DEVMODEW, dmMediaType, 196);
NORVANE_RECORD_OFFSET(DEVMODEW, dmDitherType, 200);
NORVANE_RECORD_OFFSET(DEVMODEW, dmReserved1, 204);
NORVANE_RECORD_OFFSET(DEVMODEW, dmReserved2, 208);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPanningWidth, 212);
NORVANE_RECORD_OFFSET(DEVMODEW, dmPanningHeight, 216);

using PDEVMODEW = DEVMODEW*;
using LPDEVMODEW = DEVMODEW*;

inline constexpr WORD DM_SPECVERSION = 0x0401;

// dmFields bits.
inline constexpr DWORD DM_ORIENTATION = 0x00000001;
inline constexpr DWORD DM_PAPERSIZE = 0x00000002;
inline constexpr DWORD DM_PAPERLENGTH = 0x00000004;
inline constexpr DWORD DM_PAPERWIDTH = 0x00000008;
inline constexpr DWORD DM_SCALE = 0x00000010;
inline constexpr DWORD DM_POSITION = 0x00000020;
inline constexpr DWORD DM_NUP = 0x00000040;
inline constexpr DWORD DM_DISPLAYORIENTATION = 0x00000080;
inline constexpr DWORD DM_COPIES = 0x00000100;
inline constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
inline constexpr DWORD DM_PRINTQUALITY = 0x00000400;
inline constexpr DWORD DM_COLOR = 0x00000800;
inline constexpr DWORD DM_DUPLEX = 0x00001000;
inline constexpr DWORD DM_YRESOLUTION = 0x00002000;
inline constexpr DWORD DM_TTOPTION = 0x00004000;
inline constexpr DWORD DM_COLLATE = 0x00008000;
inline constexpr DWORD DM_FORMNAME = 0x00010000;
inline constexpr DWORD DM_LOGPIXELS = 0x00020000;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
inline constexpr DWORD DM_ICMMETHOD = 0x00800000;
inline constexpr DWORD DM_ICMINTENT = 0x01000000;
inline constexpr DWORD DM_MEDIATYPE = 0x02000000;
inline constexpr DWORD DM_DITHERTYPE = 0x04000000;
inline constexpr DWORD DM_PANNINGWIDTH = 0x08000000;
inline constexpr DWORD DM_PANNINGHEIGHT = 0x10000000;

// Mode flags of DocumentProperties and of a driver's document-property call.
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_COPY = 2;
inline constexpr DWORD DM_PROMPT = 4;
inline constexpr DWORD DM_MODIFY = 8;
inline constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
inline constexpr DWORD DM_IN_PROMPT = DM_PROMPT;
inline constexpr DWORD DM_OUT_BUFFER = DM_COPY;
inline constexpr DWORD DM_OUT_DEFAULT = DM_UPDATE;

inline constexpr SHORT DMORIENT_PORTRAIT = 1;
inline constexpr SHORT DMORIENT_LANDSCAPE = 2;

// The paper codes the driver's paper table uses.
inline constexpr SHORT DMPAPER_LETTER = 1;
inline constexpr SHORT DMPAPER_TABLOID = 3;
inline constexpr SHORT DMPAPER_LEDGER = 4;
inline constexpr SHORT DMPAPER_LEGAL = 5;
inline constexpr SHORT DMPAPER_STATEMENT = 6;
inline constexpr SHORT DMPAPER_EXECUTIVE = 7;
inline constexpr SHORT DMPAPER_A3 = 8;
inline constexpr SHORT DMPAPER_A4 = 9;
inline constexpr SHORT DMPAPER_A5 = 11;
inline constexpr SHORT DMPAPER_B4 = 12;
inline constexpr SHORT DMPAPER_B5 = 13;
inline constexpr SHORT DMPAPER_ENV_10 = 20;
inline constexpr SHORT DMPAPER_ENV_DL = 27;
inline constexpr SHORT DMPAPER_ENV_MONARCH = 37;
inline constexpr SHORT DMPAPER_JAPANESE_POSTCARD = 43;
inline constexpr SHORT DMPAPER_A6 = 70;
inline constexpr SHORT DMPAPER_USER = 256;

// Paper bins.
inline constexpr SHORT DMBIN_UPPER = 1;
inline constexpr SHORT DMBIN_LOWER = 2;
inline constexpr SHORT DMBIN_MIDDLE = 3;
inline constexpr SHORT DMBIN_MANUAL = 4;
inline constexpr SHORT DMBIN_AUTO = 7;
inline constexpr SHORT DMBIN_LARGECAPACITY = 11;
inline constexpr SHORT DMBIN_FORMSOURCE = 15;
inline constexpr SHORT DMBIN_USER = 256;

// Print quality codes (negative dmPrintQuality values).
inline constexpr SHORT DMRES_DRAFT = -1;
inline constexpr SHORT DMRES_LOW = -2;
inline constexpr SHORT DMRES_MEDIUM = -3;
inline constexpr SHORT DMRES_HIGH = -4;

inline constexpr SHORT DMCOLOR_MONOCHROME = 1;
inline constexpr SHORT DMCOLOR_COLOR = 2;
inline constexpr SHORT DMDUP_SIMPLEX = 1;
inline constexpr SHORT DMDUP_VERTICAL = 2;
inline constexpr SHORT DMDUP_HORIZONTAL = 3;
inline constexpr SHORT DMTT_BITMAP = 1;
inline constexpr SHORT DMCOLLATE_FALSE = 0;
inline constexpr SHORT DMCOLLATE_TRUE = 1;
inline constexpr DWORD DMICMMETHOD_NONE = 1;
