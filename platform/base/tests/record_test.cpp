#include "platform/base/record.h"

#include <gtest/gtest.h>

#include <array>

namespace platform {
namespace {

#pragma pack(push, 2)
struct SampleRecord {
  WORD tag;
  DWORD length;
  WCHAR name[3];
};
#pragma pack(pop)
NORVANE_RECORD_SIZE(SampleRecord, 12);
NORVANE_RECORD_OFFSET(SampleRecord, length, 2);
NORVANE_RECORD_OFFSET(SampleRecord, name, 6);

TEST(ByteReader, ReadsLittleEndianFields) {
  const std::array<std::uint8_t, 7> bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.U16(), 0x1234);
  EXPECT_EQ(reader.U32(), 0x12345678u);
  EXPECT_EQ(reader.I16(), 0);  // only one byte left
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteReader, NeverReadsPastTheEnd) {
  const std::array<std::uint8_t, 4> bytes = {1, 2, 3, 4};
  ByteReader reader(bytes);
  std::uint8_t out[8] = {};
  EXPECT_FALSE(reader.Bytes(out, 5));
  EXPECT_EQ(out[0], 0) << "a failed copy copies nothing";

  ByteReader seeker(bytes);
  EXPECT_TRUE(seeker.Seek(4));
  EXPECT_EQ(seeker.remaining(), 0u);
  EXPECT_FALSE(seeker.Seek(5));
  EXPECT_TRUE(seeker.Span(1).empty());

  ByteReader huge(bytes);
  EXPECT_FALSE(huge.Skip(SIZE_MAX)) << "a count near SIZE_MAX must not wrap the bound check";
}

TEST(ByteReader, ReadsAWholeRecordAsStored) {
  SampleRecord in{7, 0x01020304, {u'a', u'b', 0}};
  ByteWriter writer;
  ASSERT_TRUE(writer.WriteRecord(in));
  ASSERT_EQ(writer.size(), sizeof(SampleRecord));
  EXPECT_EQ(writer.bytes()[2], 0x04) << "length is stored little-endian at offset 2";

  ByteReader reader(writer.bytes());
  SampleRecord out{};
  ASSERT_TRUE(reader.ReadRecord(out));
  // Packed fields are copied out before comparing: a reference to them would be misaligned.
  const DWORD length = out.length;
  const WCHAR second = out.name[1];
  EXPECT_EQ(length, 0x01020304u);
  EXPECT_EQ(second, u'b');
  EXPECT_FALSE(reader.ReadRecord(out));
}

TEST(ByteWriter, FixedBufferStopsAtItsEnd) {
  std::uint8_t buffer[6] = {};
  ByteWriter writer(buffer, sizeof(buffer));
  EXPECT_TRUE(writer.U32(0xAABBCCDD));
  EXPECT_FALSE(writer.U32(0x11223344));
  EXPECT_FALSE(writer.U8(1)) << "a failed writer stays failed";
  EXPECT_EQ(writer.size(), 4u);
  EXPECT_EQ(buffer[4], 0);
  EXPECT_EQ(buffer[0], 0xDD);
}

}  // namespace
}  // namespace platform
