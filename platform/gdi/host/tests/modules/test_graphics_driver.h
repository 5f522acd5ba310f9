// TestGraphicsDriver.so: a small printer graphics driver for the driver
// host's tests. Its DEVMODE's private part (a TestDriverSettings behind the
// public part) says how it behaves; each hook the engine calls records a
// line in a log, drawing calls with what they were given (rectangle, source
// format, size and a CRC of its pixels, clip, colour translation, brush), a
// finished page with a CRC of its 1-bit or 24-bit pixels. At DrvEndDoc it
// writes the document's lines (from its DrvStartDoc on) to the printer with
// WritePrinter, so a job played in another process can be read back from the
// printer's port.
#pragma once

#include "platform/base/types.h"

namespace test_graphics_driver {

inline constexpr DWORD kMagic = 0x56444754;  // "TGDV"

// TestDriverSettings::flags.
inline constexpr DWORD kBanding = 0x01;        // a band-high surface, drawn in bands
inline constexpr DWORD kHookBitBlt = 0x02;     // HOOK_BITBLT
inline constexpr DWORD kHookCopyBits = 0x04;   // HOOK_COPYBITS
inline constexpr DWORD kTwentyFourBit = 0x08;  // a 24-bit surface with a BGR palette
inline constexpr DWORD kRgbPalette = 0x10;     // a PAL_RGB device palette (logs, does not draw)
inline constexpr DWORD kFailStartDoc = 0x20;   // DrvStartDoc refuses
inline constexpr DWORD kRefuseReset = 0x40;    // DrvResetPDEV refuses
inline constexpr DWORD kCancelJob = 0x80;      // DrvSendPage cancels its own job (SetJobW)
inline constexpr DWORD kHookText = 0x100;      // HOOK_TEXTOUT: DrvTextOut draws the glyphs black
inline constexpr DWORD kHookPaths = 0x200;     // HOOK_STROKEPATH (EngStrokePath), HOOK_FILLPATH and
                                               // HOOK_STROKEANDFILLPATH (both decline)
inline constexpr DWORD kHookPaint = 0x400;     // HOOK_PAINT: DrvPaint paints through EngBitBlt
inline constexpr DWORD kHalfPageOnPort = 0x800;  // a log address ending in ", Port" halves the page
                                                 // each way, as a driver that scales where it
                                                 // prints to the port

struct TestDriverSettings {
  DWORD magic;
  DWORD flags;
  LONG page_width;
  LONG page_height;
  LONG band_height;
};
static_assert(sizeof(TestDriverSettings) == 20);

// The module's own exports for the tests.
using LogFunction = const char* (*)();
using ClearLogFunction = void (*)();
using LastPageFunction = const BYTE* (*)(LONG* width, LONG* height, LONG* stride);
inline constexpr char kLogExport[] = "TestGraphicsDriverLog";
inline constexpr char kClearLogExport[] = "TestGraphicsDriverClearLog";
inline constexpr char kLastPageExport[] = "TestGraphicsDriverLastPage";

}  // namespace test_graphics_driver
