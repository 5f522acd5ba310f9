// The page record: one rendered sheet as the rendering plug-in hands it to
// XChgImage. A wire format between two libraries, so every offset is pinned.
//
//   offset 0    PageInfo    (128 bytes)  what the page is and how to turn it
//   offset 128  PageHeader  (512 bytes)  page and job settings behind the PJL lines
//   offset 640  BMP header  ( 62 bytes)  file header, info header, two-entry palette
//   offset 702  rows        ((Width + 31) / 32 * 4) * Height bytes, 1 = white
//
// All integers are little-endian, text fields zero-terminated UTF-16. The
// writer clears the whole 640-byte prefix first, so a field it does not set is 0.
#pragma once

#include "platform/base/record.h"
#include "platform/base/types.h"

#pragma pack(push, 2)

// Kinds of output (PageInfo.DevId). Any value but FAX and TIF is printer
// output; printer output that takes booklet storage is announced above 10.
inline constexpr LONG PI_DEVID_FAX = 1;
inline constexpr LONG PI_DEVID_TIF = 3;
inline constexpr LONG PI_DEVID_PRI = 11;

struct PageBitmapInfo {
  LONG bmType;  // sign-extended from 16 bits; logged only
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  DWORD bmBits;  // a 32-bit image of the bits field, never an address
};
NORVANE_RECORD_SIZE(PageBitmapInfo, 24);

struct PageInfo {
  LONG DevId;
  BYTE Reserved0[4];
  PageBitmapInfo iBmpHdr;
  SHORT BmpRotate;  // 0 none, 1 by paper, 2 left (finisher), 3 right (finisher)
  SHORT LogPixels;
  WCHAR DriverName[46];
};
NORVANE_RECORD_SIZE(PageInfo, 128);
NORVANE_RECORD_OFFSET(PageInfo, DevId, 0);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr, 8);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmWidth, 12);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmHeight, 16);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmWidthBytes, 20);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmPlanes, 24);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmBitsPixel, 26);
NORVANE_RECORD_OFFSET(PageInfo, iBmpHdr.bmBits, 28);
NORVANE_RECORD_OFFSET(PageInfo, BmpRotate, 32);
NORVANE_RECORD_OFFSET(PageInfo, LogPixels, 34);
NORVANE_RECORD_OFFSET(PageInfo, DriverName, 36);

struct PageHeader {
  DWORD Length;  // BMP header + rows: ((Width + 31) / 32 * 4) * Height + 62
  SHORT Resolution;
  SHORT Width;
  SHORT Height;
  SHORT Coding;
  SHORT CopyNum;
  SHORT Paper;
  SHORT Orient;
  SHORT Casset;
  SHORT Collated;
  SHORT Priority;
  SHORT Outbin;
  SHORT PaperType;
  SHORT TonerSaving;
  SHORT OutputOder;
  SHORT Stack;
  SHORT Duplex;
  SHORT DuplexBinding;
  SHORT MultPagePrint;
  SHORT MultPageBorder;
  SHORT MultPageOrder;
  SHORT MultPageView;
  SHORT Zoom;
  SHORT ZoomOutputPaper;
  SHORT ZoomNumber;
  BYTE Reserved52[4];
  SHORT Angle;
  SHORT Punch;
  SHORT PunchHoles;
  SHORT Staple;
  SHORT StaplePoint;
  SHORT SecurityPrint;
  SHORT IsSupportedPrinter;
  SHORT LetterHeadPageDuplex;
  SHORT SlowSpeedUI;
  SHORT SlowSpeed;
  SHORT DriverNupEnable;
  BYTE Reserved78[74];
  SHORT FaxAuto;
  SHORT FaxItemReserved;
  SHORT FaxTxDocList;
  BYTE Reserved158[98];
  WCHAR FaxUserName[68];
  WCHAR UserPassword[36];
  SHORT FaxBrowser;
  SHORT FaxItem;
  SHORT CrissCross;
  SHORT Reserved470;
  SHORT PrinterRotate;
  SHORT RendererOption;
  BYTE Reserved476[36];
};
NORVANE_RECORD_SIZE(PageHeader, 512);
NORVANE_RECORD_OFFSET(PageHeader, Length, 0);
NORVANE_RECORD_OFFSET(PageHeader, Resolution, 4);
NORVANE_RECORD_OFFSET(PageHeader, Width, 6);
NORVANE_RECORD_OFFSET(PageHeader, Height, 8);
NORVANE_RECORD_OFFSET(PageHeader, Coding, 10);
NORVANE_RECORD_OFFSET(PageHeader, CopyNum, 12);
NORVANE_RECORD_OFFSET(PageHeader, Paper, 14);
NORVANE_RECORD_OFFSET(PageHeader, Orient, 16);
NORVANE_RECORD_OFFSET(PageHeader, Casset, 18);
NORVANE_RECORD_OFFSET(PageHeader, Collated, 20);
NORVANE_RECORD_OFFSET(PageHeader, Priority, 22);
NORVANE_RECORD_OFFSET(PageHeader, Outbin, 24);
NORVANE_RECORD_OFFSET(PageHeader, PaperType, 26);
NORVANE_RECORD_OFFSET(PageHeader, TonerSaving, 28);
NORVANE_RECORD_OFFSET(PageHeader, OutputOder, 30);
NORVANE_RECORD_OFFSET(PageHeader, Stack, 32);
NORVANE_RECORD_OFFSET(PageHeader, Duplex, 34);
NORVANE_RECORD_OFFSET(PageHeader, DuplexBinding, 36);
NORVANE_RECORD_OFFSET(PageHeader, MultPagePrint, 38);
NORVANE_RECORD_OFFSET(PageHeader, MultPageBorder, 40);
NORVANE_RECORD_OFFSET(PageHeader, MultPageOrder, 42);
NORVANE_RECORD_OFFSET(PageHeader, MultPageView, 44);
NORVANE_RECORD_OFFSET(PageHeader, Zoom, 46);
NORVANE_RECORD_OFFSET(PageHeader, ZoomOutputPaper, 48);
NORVANE_RECORD_OFFSET(PageHeader, ZoomNumber, 50);
NORVANE_RECORD_OFFSET(PageHeader, Angle, 56);
NORVANE_RECORD_OFFSET(PageHeader, Punch, 58);
NORVANE_RECORD_OFFSET(PageHeader, PunchHoles, 60);
NORVANE_RECORD_OFFSET(PageHeader, Staple, 62);
NORVANE_RECORD_OFFSET(PageHeader, StaplePoint, 64);
NORVANE_RECORD_OFFSET(PageHeader, SecurityPrint, 66);
NORVANE_RECORD_OFFSET(PageHeader, IsSupportedPrinter, 68);
NORVANE_RECORD_OFFSET(PageHeader, LetterHeadPageDuplex, 70);
NORVANE_RECORD_OFFSET(PageHeader, SlowSpeedUI, 72);
NORVANE_RECORD_OFFSET(PageHeader, SlowSpeed, 74);
NORVANE_RECORD_OFFSET(PageHeader, DriverNupEnable, 76);
NORVANE_RECORD_OFFSET(PageHeader, FaxAuto, 152);
NORVANE_RECORD_OFFSET(PageHeader, FaxItemReserved, 154);
NORVANE_RECORD_OFFSET(PageHeader, FaxTxDocList, 156);
NORVANE_RECORD_OFFSET(PageHeader, FaxUserName, 256);
NORVANE_RECORD_OFFSET(PageHeader, UserPassword, 392);
NORVANE_RECORD_OFFSET(PageHeader, FaxBrowser, 464);
NORVANE_RECORD_OFFSET(PageHeader, FaxItem, 466);
NORVANE_RECORD_OFFSET(PageHeader, CrissCross, 468);
NORVANE_RECORD_OFFSET(PageHeader, PrinterRotate, 472);
NORVANE_RECORD_OFFSET(PageHeader, RendererOption, 474);

// BMP file header, information header and the black/white palette, as stored.
struct PageBmpHeader {
  BYTE Signature[2];  // "BM"
  DWORD FileSize;     // 62 + row bytes
  WORD Reserved1;
  WORD Reserved2;
  DWORD BitsOffset;  // 62
  DWORD InfoSize;    // 40
  LONG Width;
  LONG Height;  // positive: bottom-up in BMP terms, though the rows go top-down
  WORD Planes;  // 1
  WORD BitCount;  // 1
  DWORD Compression;  // 0
  DWORD ImageSize;
  LONG XPelsPerMeter;  // 7874
  LONG YPelsPerMeter;  // 7874
  DWORD ColorsUsed;
  DWORD ColorsImportant;
  BYTE Palette[2][4];  // {0,0,0,0} black, {255,255,255,0} white
};
NORVANE_RECORD_SIZE(PageBmpHeader, 62);
NORVANE_RECORD_OFFSET(PageBmpHeader, FileSize, 2);
NORVANE_RECORD_OFFSET(PageBmpHeader, BitsOffset, 10);
NORVANE_RECORD_OFFSET(PageBmpHeader, InfoSize, 14);
NORVANE_RECORD_OFFSET(PageBmpHeader, Width, 18);
NORVANE_RECORD_OFFSET(PageBmpHeader, Height, 22);
NORVANE_RECORD_OFFSET(PageBmpHeader, Planes, 26);
NORVANE_RECORD_OFFSET(PageBmpHeader, BitCount, 28);
NORVANE_RECORD_OFFSET(PageBmpHeader, Compression, 30);
NORVANE_RECORD_OFFSET(PageBmpHeader, ImageSize, 34);
NORVANE_RECORD_OFFSET(PageBmpHeader, XPelsPerMeter, 38);
NORVANE_RECORD_OFFSET(PageBmpHeader, YPelsPerMeter, 42);
NORVANE_RECORD_OFFSET(PageBmpHeader, ColorsUsed, 46);
NORVANE_RECORD_OFFSET(PageBmpHeader, ColorsImportant, 50);
NORVANE_RECORD_OFFSET(PageBmpHeader, Palette, 54);

// The fixed prefix of a page record.
struct PageRecordPrefix {
  PageInfo Info;
  PageHeader Header;
  PageBmpHeader Bmp;
};
NORVANE_RECORD_SIZE(PageRecordPrefix, 702);
NORVANE_RECORD_OFFSET(PageRecordPrefix, Header, 128);
NORVANE_RECORD_OFFSET(PageRecordPrefix, Bmp, 640);

#pragma pack(pop)

inline constexpr DWORD kPageRecordPrefixSize = sizeof(PageRecordPrefix);
inline constexpr DWORD kPageBmpHeaderSize = sizeof(PageBmpHeader);

// Bytes of one stored row: rows are padded to 32 bits.
constexpr DWORD PageStrideBytes(LONG width_px) { return static_cast<DWORD>((width_px + 31) / 32 * 4); }
// Bytes of one row as the encoder takes it: padded to 16 bits.
constexpr DWORD EncoderRowBytes(LONG width_px) { return static_cast<DWORD>((width_px + 15) / 16 * 2); }
