// The EOFB check that decides whether the MMR encoder appends the mark.
#include "t6_end_of_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "tiff_readback.h"

namespace jaskel {
namespace {

struct TailCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  bool ends_with_eofb;
};

TEST(EndOfBlock, RecognisesTheMarkOnlyAtTheEndWithFillShorterThanAByte) {
  const TailCase kCases[] = {
      {"mark at a byte boundary", {0x00, 0x10, 0x01}, true},
      {"after a code, fill 0", {0xA0, 0x01, 0x00, 0x10, 0x01}, true},
      // 1 (V0), then EOFB, then 7 fill bits: 1000 0000 0000 1000 0000 0000 1000 0000
      {"after one bit, fill 7", {0x80, 0x08, 0x00, 0x80}, true},
      // 11111, EOFB, 3 fill bits: 1111 1000 0000 0000 1000 0000 0000 1000
      {"after five bits, fill 3", {0xF8, 0x00, 0x80, 0x08}, true},
      {"a whole zero byte of fill", {0x00, 0x10, 0x01, 0x00}, false},
      {"a single EOL", {0xFF, 0x00, 0x10}, false},
      {"one zero short", {0x00, 0x20, 0x01}, false},
      {"shorter than the mark", {0x10, 0x01}, false},
      {"empty", {}, false},
  };
  for (const TailCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EndsWithEndOfBlock(c.bytes), c.ends_with_eofb);
    // The tests' own bit-by-bit check agrees.
    EXPECT_EQ(testing::EndsWithEofb(c.bytes), c.ends_with_eofb);
  }
}

TEST(EndOfBlock, AppendedBytesAreTheMark) {
  const std::vector<std::uint8_t> mark(std::begin(kEndOfBlockBytes), std::end(kEndOfBlockBytes));
  EXPECT_TRUE(testing::EndsWithEofb(mark));
}

}  // namespace
}  // namespace jaskel
