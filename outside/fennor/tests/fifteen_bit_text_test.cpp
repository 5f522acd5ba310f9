// Bytes packed fifteen bits a unit: vectors worked out by hand, the round trip
// over every length a frame can have, and the texts the reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fifteen_bit_text.h"

namespace fennor::testing {
namespace {

using namespace std::string_view_literals;

struct PackCase {
  std::string_view bytes;
  std::u16string_view text;
};

// 0x01 0x02 = 0000000100000010: the first group 000000010000001 = 0x0081, the
// last bit 0 then fourteen zero bits.
constexpr PackCase kPackCases[] = {
    {""sv, u""},
    {"\x00"sv, u"\x4000"},
    {"\x80"sv, u"\x8000"},
    {"\xFF"sv, u"\xBF80"},
    {"\xFF\xFF"sv, u"\xBFFF\x8000"},
    {"\x01\x02"sv, u"\x4081\x4000"},
    {"\x00\x01"sv, u"\x4000\x8000"},  // the 1 is the sixteenth bit, first in the last group
    {"\x00\x02"sv, u"\x4001\x4000"},
    // 15 bytes are 120 bits: 8 whole groups, no filling.
    {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"sv,
     u"\xBFFF\xBFFF\xBFFF\xBFFF\xBFFF\xBFFF\xBFFF\xBFFF"},
};

TEST(FennorFifteenBitText, PacksMostSignificantBitFirst) {
  for (const PackCase& c : kPackCases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(PackFifteenBitText(c.bytes), c.text);
    const auto unpacked = UnpackFifteenBitText(c.text, c.bytes.size());
    ASSERT_TRUE(unpacked.has_value());
    EXPECT_EQ(*unpacked, c.bytes);
    if (!c.bytes.empty()) {
      EXPECT_EQ(FifteenBitLeadingByte(c.text), static_cast<unsigned char>(c.bytes[0]));
    }
  }
}

// Every frame length from the smallest (29) to the largest (256) and a few
// below, with bytes that differ in every bit position.
TEST(FennorFifteenBitText, RoundTripsEveryLength) {
  for (std::size_t length = 0; length <= 256; ++length) {
    SCOPED_TRACE(length);
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    const std::u16string text = PackFifteenBitText(bytes);
    EXPECT_EQ(text.size(), (length * 8 + 14) / 15);
    for (char16_t unit : text) {
      ASSERT_GE(unit, 0x4000);
      ASSERT_LE(unit, 0xBFFF);
    }
    EXPECT_EQ(UnpackFifteenBitText(text, length), bytes);
  }
}

TEST(FennorFifteenBitText, RefusesWhatItWouldNotWrite) {
  // "\xFF\xFF" is u"\xBFFF\x8000": one data bit and 14 filling bits in the last unit.
  constexpr struct {
    const char* name;
    std::u16string_view text;
    std::size_t bytes;
  } kCases[] = {
      {"one unit short", u"\xBFFF", 2},
      {"one unit over", u"\xBFFF\x8000\x4000", 2},
      {"lowest filling bit set", u"\xBFFF\x8001", 2},
      {"highest filling bit set", u"\xBFFF\xA000", 2},
      {"unit below the range", u"\x3FFF\x8000", 2},
      {"unit above the range", u"\xBFFF\xC000", 2},
      {"ASCII", u"AB", 2},
      {"text for no bytes", u"\x4000", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(UnpackFifteenBitText(c.text, c.bytes).has_value());
  }
  EXPECT_FALSE(FifteenBitLeadingByte(u"").has_value());
  EXPECT_FALSE(FifteenBitLeadingByte(u"\x3FFF\x4000").has_value());
  EXPECT_FALSE(FifteenBitLeadingByte(u"\xC000\x4000").has_value());
}

}  // namespace
}  // namespace fennor::testing
