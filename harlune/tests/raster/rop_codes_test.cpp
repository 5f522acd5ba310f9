// Mixes, ROP4 codes and the routing of a bit-block transfer.
#include <gtest/gtest.h>

#include <random>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

// The binary raster operations as the engine defines them on pen P and
// destination D, written from their names.
struct R2Case {
  // Binary raster code as Rop3FromR2 takes it, 1 through 16 in the table below.
  ULONG r2;
  const char* name;
  // Expected byte from pen and destination only. The test also feeds the ROP3 function a random
  // source, so a code that read S would fail.
  BYTE (*formula)(BYTE p, BYTE d);
};
const R2Case kR2Cases[] = {
    {1, "R2_BLACK", [](BYTE, BYTE) -> BYTE { return 0x00; }},
    {2, "R2_NOTMERGEPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(~(p | d)); }},
    {3, "R2_MASKNOTPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(~p & d); }},
    {4, "R2_NOTCOPYPEN", [](BYTE p, BYTE) -> BYTE { return static_cast<BYTE>(~p); }},
    {5, "R2_MASKPENNOT", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(p & ~d); }},
    {6, "R2_NOT", [](BYTE, BYTE d) -> BYTE { return static_cast<BYTE>(~d); }},
    {7, "R2_XORPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(p ^ d); }},
    {8, "R2_NOTMASKPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(~(p & d)); }},
    {9, "R2_MASKPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(p & d); }},
    {10, "R2_NOTXORPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(~(p ^ d)); }},
    {11, "R2_NOP", [](BYTE, BYTE d) -> BYTE { return d; }},
    {12, "R2_MERGENOTPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(~p | d); }},
    {13, "R2_COPYPEN", [](BYTE p, BYTE) -> BYTE { return p; }},
    {14, "R2_MERGEPENNOT", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(p | ~d); }},
    {15, "R2_MERGEPEN", [](BYTE p, BYTE d) -> BYTE { return static_cast<BYTE>(p | d); }},
    {16, "R2_WHITE", [](BYTE, BYTE) -> BYTE { return 0xFF; }},
};

TEST(MixToRop3, EachEntryCombinesPatternAndDestinationAsItsR2Code) {
  std::mt19937 random(16);
  for (const R2Case& c : kR2Cases) {
    SCOPED_TRACE(c.name);
    const Rop3Function function = GetRop3Function(Rop3FromR2(c.r2));
    for (int round = 0; round < 300; ++round) {
      const auto p = static_cast<BYTE>(random());
      const auto s = static_cast<BYTE>(random());
      BYTE d = static_cast<BYTE>(random());
      const BYTE expected = c.formula(p, d);
      // The function overwrites d in place and takes (destination, source, pattern), so the
      // expected byte is computed first and P is passed last.
      function(&d, s, p);
      ASSERT_EQ(d, expected);
    }
  }
}

TEST(Rop4FromMix, PutsTheBackgroundInTheHighByte) {
  struct Case {
    ULONG mix;
    ULONG rop4;
  };
  // The low byte of a mix is the foreground R2 code and the high byte is the background one; the
  // ROP4 keeps that order with ROP3 codes. For 0x0607, background R2_NOT becomes 0x55 and
  // foreground R2_XORPEN becomes 0x5A, giving 0x555A.
  constexpr Case kCases[] = {
      {0x0B0B, 0xAAAA},                    // R2_NOP both: the page stays
      {0x0D0D, 0xF0F0},                    // R2_COPYPEN both: PATCOPY
      {0x0B0D, 0xAAF0},                    // background R2_NOP, foreground R2_COPYPEN
      {0x0D0B, 0xF0AA}, {0x1001, 0xFF00},  // background R2_WHITE, foreground R2_BLACK
      {0x0607, 0x555A},                    // background R2_NOT, foreground R2_XORPEN
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mix);
    EXPECT_EQ(Rop4FromMix(c.mix), c.rop4);
    // ForegroundRop3 reads back the low byte and BackgroundRop3 the high byte. Each must equal the
    // conversion of that half of the mix on its own.
    EXPECT_EQ(ForegroundRop3(c.rop4), Rop3FromR2(c.mix & 0xFF));
    EXPECT_EQ(BackgroundRop3(c.rop4), Rop3FromR2(c.mix >> 8));
  }
}

TEST(ChooseBlitRoute, MaskOperationsFirstThenSourceDepth) {
  struct Case {
    ULONG rop4;
    int source_bits;
    BlitRoute route;
  };
  // Where the two ROP3 bytes differ, as in 0xCCAA and 0x00CC, these cases route to the engine
  // whatever the depth. Where the bytes agree, a source of 1 or 0 bits goes to the one-bit route,
  // and deeper sources, even 4 bits, go to the stretcher.
  constexpr Case kCases[] = {
      {0xCCAA, 1, BlitRoute::kEngine},   {0xCCAA, 24, BlitRoute::kEngine}, {0x00CC, 0, BlitRoute::kEngine},
      {0xCCCC, 24, BlitRoute::kStretch}, {0xCCCC, 4, BlitRoute::kStretch}, {0x8888, 32, BlitRoute::kStretch},
      {0xCCCC, 1, BlitRoute::kOneBit},   {0xF0F0, 0, BlitRoute::kOneBit},  {0xAAAA, 1, BlitRoute::kOneBit},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.rop4 << " bits " << std::dec << c.source_bits);
    EXPECT_EQ(ChooseBlitRoute(c.rop4, c.source_bits), c.route);
  }
}

TEST(StretchHandOver, RopInBitsSixteenToTwentyThree) {
  // The ROP3 byte of a ROP4 whose halves agree lands in bits 16 to 23, with the low 16 bits zero:
  // 0xCCCC gives 0x00CC0000.
  EXPECT_EQ(StretchRopOf(0xCCCC), 0x00CC0000u);
  EXPECT_EQ(StretchRopOf(0x8888), 0x00880000u);
}

}  // namespace
}  // namespace harlune::raster
