// The ROP3 byte functions against the truth-table model, and the named
// operations against their Boolean formulas.
#include <gtest/gtest.h>

#include <random>

#include "raster_reference.h"

namespace harlune::raster {
namespace {

using testing::ReferenceRopByte;

// Runs the function GetRop3Function returns for code on a copy of d. That function takes the
// destination by pointer, then the source, then the pattern, which reverses this helper's P, S, D
// order. It writes its result in place.
BYTE Apply(BYTE code, BYTE p, BYTE s, BYTE d) {
  BYTE destination = d;
  GetRop3Function(code)(&destination, s, p);
  return destination;
}

// Bit i of P, S and D are the 4s, 2s and 1s bits of i: at bit 6, P=1, S=1, D=0 gives combination
// 6. So the result byte is the code's own truth table, and each of the 256 codes must return
// itself.
TEST(Rop3, EveryCodeStoresItselfForTheCanonicalBytes) {
  // P = 0xF0, S = 0xCC, D = 0xAA put input combination i at bit i.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(Apply(static_cast<BYTE>(code), 0xF0, 0xCC, 0xAA), code);
  }
}

TEST(Rop3, EveryCodeFollowsItsTruthTableForRandomBytes) {
  // A fixed seed keeps every run's bytes the same, so a failure printed with its p, s and d can be
  // replayed. ASSERT_EQ ends the test at the first mismatch.
  std::mt19937 random(1066);
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    for (int round = 0; round < 200; ++round) {
      const auto p = static_cast<BYTE>(random());
      const auto s = static_cast<BYTE>(random());
      const auto d = static_cast<BYTE>(random());
      ASSERT_EQ(Apply(static_cast<BYTE>(code), p, s, d), ReferenceRopByte(static_cast<BYTE>(code), p, s, d))
          << "p=" << int{p} << " s=" << int{s} << " d=" << int{d};
    }
  }
}

// The last two cases are selects. PSDPxax gives D where S is 1 and P where S is 0, since ((p ^ d)
// & 1) ^ p is d. DSPDxax gives the reverse, P where S is 1 and D where S is 0.
TEST(Rop3, NamedCodesAreTheirFormulas) {
  struct Case {
    BYTE code;
    const char* name;
    BYTE (*formula)(BYTE p, BYTE s, BYTE d);
  };
  static const Case kCases[] = {
      {0x00, "BLACKNESS", [](BYTE, BYTE, BYTE) -> BYTE { return 0x00; }},
      {0xFF, "WHITENESS", [](BYTE, BYTE, BYTE) -> BYTE { return 0xFF; }},
      {0xAA, "D", [](BYTE, BYTE, BYTE d) -> BYTE { return d; }},
      {0xCC, "SRCCOPY", [](BYTE, BYTE s, BYTE) -> BYTE { return s; }},
      {0xF0, "PATCOPY", [](BYTE p, BYTE, BYTE) -> BYTE { return p; }},
      {0x88, "SRCAND", [](BYTE, BYTE s, BYTE d) -> BYTE { return s & d; }},
      {0xEE, "SRCPAINT", [](BYTE, BYTE s, BYTE d) -> BYTE { return s | d; }},
      {0x66, "SRCINVERT", [](BYTE, BYTE s, BYTE d) -> BYTE { return s ^ d; }},
      {0x5A, "PATINVERT", [](BYTE p, BYTE, BYTE d) -> BYTE { return p ^ d; }},
      {0x55, "DSTINVERT", [](BYTE, BYTE, BYTE d) -> BYTE { return static_cast<BYTE>(~d); }},
      {0x33, "NOTSRCCOPY", [](BYTE, BYTE s, BYTE) -> BYTE { return static_cast<BYTE>(~s); }},
      {0xC0, "MERGECOPY", [](BYTE p, BYTE s, BYTE) -> BYTE { return p & s; }},
      {0xBB, "MERGEPAINT", [](BYTE, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(~s | d); }},
      {0x44, "SRCERASE", [](BYTE, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(s & ~d); }},
      {0x11, "NOTSRCERASE", [](BYTE, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(~(s | d)); }},
      {0xFB, "PATPAINT", [](BYTE p, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(p | ~s | d); }},
      {0xB8, "PSDPxax", [](BYTE p, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(((p ^ d) & s) ^ p); }},
      {0xE2, "DSPDxax", [](BYTE p, BYTE s, BYTE d) -> BYTE { return static_cast<BYTE>(((p ^ d) & s) ^ d); }},
  };
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 500; ++round) {
      const auto p = static_cast<BYTE>(random());
      const auto s = static_cast<BYTE>(random());
      const auto d = static_cast<BYTE>(random());
      ASSERT_EQ(Apply(c.code, p, s, d), c.formula(p, s, d));
    }
  }
}

}  // namespace
}  // namespace harlune::raster
