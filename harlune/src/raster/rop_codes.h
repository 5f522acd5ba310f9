// Mixes and ROP4 codes: how the graphics engine's binary raster codes (R2)
// become ROP3 codes, and how a ROP4 is built from a mix and taken apart.
//
// A mix carries the foreground R2 code in its low byte and the background R2
// code in the next byte. A ROP4 carries the foreground ROP3 in its low byte
// and the background ROP3 (used where a mask is 0) in the next byte; when the
// two differ the blit needs a mask.
#pragma once

#include <array>

#include "platform/base/types.h"

namespace harlune::raster {

// kMixToRop3, indexed by R2 code modulo 16 (index 0 stands for R2_WHITE, 16):
// the ROP3 that combines pattern and destination as the R2 code combines pen
// and destination, whatever the source.
inline constexpr std::array<BYTE, 16> kMixToRop3 = {
    0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA,
};

// Rop3FromR2 is the table entry of one R2 code. Only the low four bits take
// part, as the table is indexed (R2 codes run from 1 to 16).
constexpr BYTE Rop3FromR2(ULONG r2) { return kMixToRop3[r2 & 0x0F]; }

// Rop4FromMix is (table[background R2] << 8) OR table[foreground R2].
constexpr ULONG Rop4FromMix(ULONG mix) {
  return (static_cast<ULONG>(Rop3FromR2((mix >> 8) & 0xFF)) << 8) | Rop3FromR2(mix & 0xFF);
}

// ForegroundRop3 and BackgroundRop3 are the two halves of a ROP4.
constexpr BYTE ForegroundRop3(ULONG rop4) { return static_cast<BYTE>(rop4 & 0xFF); }
constexpr BYTE BackgroundRop3(ULONG rop4) { return static_cast<BYTE>((rop4 >> 8) & 0xFF); }

// IsMaskRop4 holds when the two halves differ: such a blit is a mask
// operation, which the driver leaves to the graphics engine whole.
constexpr bool IsMaskRop4(ULONG rop4) { return ForegroundRop3(rop4) != BackgroundRop3(rop4); }

// Frequently named codes.
inline constexpr BYTE kRop3SrcCopy = 0xCC;
inline constexpr BYTE kRop3PatCopy = 0xF0;
inline constexpr BYTE kRop3Nop = 0xAA;
inline constexpr ULONG kRop4SrcCopy = 0xCCCC;
inline constexpr ULONG kRop4PatCopy = 0xF0F0;
inline constexpr ULONG kRop4SrcAnd = 0x8888;
inline constexpr ULONG kRop4SrcPaint = 0xEEEE;

}  // namespace harlune::raster
