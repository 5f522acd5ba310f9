// Element texts read as numbers.
#include <gtest/gtest.h>

#include "xml_text.h"

namespace trennic {
namespace {

struct IntCase {
  const char* text;
  bool parses;
  int value;
};
constexpr IntCase kIntCases[] = {
    {"-12", true, -12},
    {"+7", true, 7},
    {"0", true, 0},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, -2147483647 - 1},
    {"000000000000000000042", true, 42},
    // Out of range, also far out: the accumulation never overflows.
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"99999999999999999999999999", false, 0},
    {"12a", false, 0},
    {"", false, 0},
    {" 1", false, 0},
    {"1 ", false, 0},
    {"-", false, 0},
    {"+-1", false, 0},
};

TEST(NodeNumbersTest, DecimalTexts) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.text);
    int value = 99;
    EXPECT_EQ(ParseNodeInt(c.text, value), c.parses ? TRUE : FALSE);
    EXPECT_EQ(value, c.parses ? c.value : 99);
  }
  int value = 99;
  EXPECT_FALSE(ParseNodeInt(nullptr, value));
}

struct HexCase {
  const char* text;
  bool parses;
  DWORD value;
};
constexpr HexCase kHexCases[] = {
    {"ff", true, 255},          {"0xFF", true, 255},        {"x0ff", true, 255},
    {"12x34", true, 0x34},      {"123456789", true, 0x23456789},
    {"FFFFFFFF", true, 0xFFFFFFFF},
    {"0x", false, 0},           {"g", false, 0},            {"0XFF", false, 0},
    {"", false, 0},             {"f f", false, 0},
};

TEST(NodeNumbersTest, HexadecimalTexts) {
  for (const HexCase& c : kHexCases) {
    SCOPED_TRACE(c.text);
    DWORD value = 99;
    EXPECT_EQ(ParseNodeHex(c.text, value), c.parses ? TRUE : FALSE);
    EXPECT_EQ(value, c.parses ? c.value : 99u);
  }
}

}  // namespace
}  // namespace trennic
