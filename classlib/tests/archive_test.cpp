#include "classlib/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/mem_file.h"
#include "temp_machine_root.h"

namespace {

std::vector<BYTE> Bytes(CMemFile& file) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

std::vector<BYTE> Stored(const CStringW& text) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    archive << text;
  }
  return Bytes(file);
}

void Fill(CMemFile& file, const std::vector<BYTE>& bytes) {
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
}

// The cause of the archive exception a load throws, -1 when none is thrown.
template <class Load>
int ArchiveCause(Load load) {
  try {
    load();
  } catch (CArchiveException* e) {
    const int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

TEST(CArchive, StoresStringsWithTheUnicodeTagAndTheLengthEscapes) {
  EXPECT_EQ(Stored(u""), (std::vector<BYTE>{0xFF, 0xFE, 0xFF, 0x00}));
  EXPECT_EQ(Stored(u"A\u3042"), (std::vector<BYTE>{0xFF, 0xFE, 0xFF, 0x02, 'A', 0, 0x42, 0x30}));

  struct Case {
    int length;
    std::vector<BYTE> head;
  };
  const Case cases[] = {
      {0xFE, {0xFF, 0xFE, 0xFF, 0xFE}},
      {0xFF, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const CStringW text(std::u16string(static_cast<std::size_t>(c.length), u'x').c_str());
    const std::vector<BYTE> bytes = Stored(text);
    ASSERT_EQ(bytes.size(), c.head.size() + 2 * static_cast<std::size_t>(c.length));
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(c.head.size())), c.head);
    CMemFile file;
    Fill(file, bytes);
    CArchive archive(&file, CArchive::load);
    CStringW back;
    archive >> back;
    EXPECT_TRUE(back == text);
    EXPECT_EQ(file.GetPosition(), file.GetLength());
  }
}

TEST(CArchive, IntegersAreLittleEndianAndRoundTrip) {
  CMemFile file;
  {
    CArchive archive(&file, CArchive::store);
    archive << 1 << -2;
  }
  EXPECT_EQ(Bytes(file), (std::vector<BYTE>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
  file.SeekToBegin();
  CArchive archive(&file, CArchive::load);
  int a = 0, b = 0;
  archive >> a >> b;
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, -2);
}

TEST(CArchive, ReadsAnUntaggedStringAsAnsiText) {
  platform::testing::TempMachineRoot root;
  CMemFile file;
  Fill(file, {0x03, 'a', 'b', 'c'});
  CArchive archive(&file, CArchive::load);
  CStringW text;
  archive >> text;
  EXPECT_TRUE(text == u"abc");
}

// Counts that ask for more than the file holds are refused before anything is
// read or allocated.
TEST(CArchive, LoadingNeverReadsPastTheEnd) {
  const std::vector<BYTE> cases[] = {
      {},
      {0x02, 'a'},
      {0xFF, 0xFE, 0xFF},
      {0xFF, 0xFE, 0xFF, 0x02, 'A', 0},
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF},
      {0x05, 'a'},
  };
  for (const auto& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    CMemFile file;
    Fill(file, bytes);
    CArchive archive(&file, CArchive::load);
    CStringW text;
    EXPECT_EQ(ArchiveCause([&] { archive >> text; }), CArchiveException::endOfFile);
  }
  CMemFile file;
  Fill(file, {1, 2, 3});
  CArchive archive(&file, CArchive::load);
  int value = 0;
  EXPECT_EQ(ArchiveCause([&] { archive >> value; }), CArchiveException::endOfFile);
}

TEST(CArchive, RefusesTheWrongDirection) {
  CMemFile file;
  CArchive storing(&file, CArchive::store);
  int value = 0;
  EXPECT_EQ(ArchiveCause([&] { storing >> value; }), CArchiveException::writeOnly);
  CArchive loading(&file, CArchive::load);
  EXPECT_EQ(ArchiveCause([&] { loading << 1; }), CArchiveException::readOnly);
}

}  // namespace
