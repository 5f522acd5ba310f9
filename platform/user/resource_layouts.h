// The byte layouts of the resource types, as Windows gives them, shared by
// the resource compiler that writes them and the calls that read them.
//
//   RT_STRING      block n holds strings 16(n-1) to 16(n-1)+15: for each, a
//                  WORD count of UTF-16 units and the units (no terminator;
//                  count 0 for a string the table lacks)
//   RT_DIALOG      DLGTEMPLATEEX (dialog_template.h)
//   RT_BITMAP      a packed DIB: BITMAPINFOHEADER, colour table, rows
//   RT_ICON        one image: a packed DIB of twice the image's height, the
//                  colour rows (XOR) followed by the 1-bit mask rows (AND)
//   RT_GROUP_ICON  GroupIconHeader and one GroupIconEntry per image
//   RT_VERSION     VS_VERSIONINFO (version.h)
#pragma once

#include <cstddef>

#include "platform/base/record.h"
#include "platform/base/types.h"

namespace platform::user::internal {

inline constexpr WORD kRtBitmap = 2;
inline constexpr WORD kRtIcon = 3;
inline constexpr WORD kRtDialog = 5;
inline constexpr WORD kRtString = 6;
inline constexpr WORD kRtGroupIcon = 14;
inline constexpr WORD kRtVersion = 16;

// A string table block and the string id it starts with.
inline constexpr UINT kStringsPerBlock = 16;
inline constexpr WORD StringBlockOf(UINT id) { return static_cast<WORD>((id >> 4) + 1); }

// BITMAPINFOHEADER.
struct DibHeader {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
NORVANE_RECORD_SIZE(DibHeader, 40);
NORVANE_RECORD_OFFSET(DibHeader, biBitCount, 14);
NORVANE_RECORD_OFFSET(DibHeader, biClrUsed, 32);
inline constexpr DWORD kBiRgb = 0;
// The largest side a resource image may have; anything larger is damage.
inline constexpr LONG kLargestImageSide = 0x4000;

// The directory of an RT_GROUP_ICON: header, then one entry per image, packed.
inline constexpr std::size_t kGroupIconHeaderSize = 6;  // WORD reserved, WORD type (1), WORD count
inline constexpr std::size_t kGroupIconEntrySize = 14;
// An entry: BYTE width (0: 256), BYTE height, BYTE colours, BYTE reserved,
// WORD planes, WORD bits a pixel, DWORD bytes of the image, WORD RT_ICON id.

// The dialog template's signature and the one version of it written here.
inline constexpr WORD kDialogExVersion = 1;
inline constexpr WORD kDialogExSignature = 0xFFFF;

// A version node's type word.
inline constexpr WORD kVersionBinary = 0;
inline constexpr WORD kVersionText = 1;

inline constexpr std::size_t AlignTo4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace platform::user::internal
