#include "classlib/file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "classlib/mem_file.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace {

class CFileTest : public ::testing::Test {
 protected:
  std::u16string PathOf(const char* name) const { return platform::FromPath(folder_.path() / name); }
  void WriteFile(const char* name, const std::string& bytes) const {
    std::ofstream(folder_.path() / name, std::ios::binary) << bytes;
  }

  platform::testing::TempMachineRoot root_;
  platform::testing::TempFolder folder_;
};

TEST_F(CFileTest, ReadsSeeksAndStopsAtTheEnd) {
  WriteFile("data.bin", "0123456789");
  CFile file;
  ASSERT_TRUE(file.Open(PathOf("data.bin").c_str(), CFile::modeRead | CFile::shareDenyWrite));
  EXPECT_EQ(file.GetLength(), 10u);
  EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
  char buffer[16] = {};
  EXPECT_EQ(file.Read(buffer, 16), 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(file.Read(buffer, 16), 0u);
  EXPECT_EQ(file.GetPosition(), 10u);
}

TEST_F(CFileTest, DenyWriteRefusesAWriterAndTellsWhy) {
  WriteFile("data.bin", "x");
  CFile reader(PathOf("data.bin").c_str(), CFile::modeRead | CFile::shareDenyWrite);
  CFile writer;
  CFileException error;
  EXPECT_FALSE(writer.Open(PathOf("data.bin").c_str(), CFile::modeWrite | CFile::shareDenyNone, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_SHARING_VIOLATION));
  // A second reader is welcome.
  CFile second;
  EXPECT_TRUE(second.Open(PathOf("data.bin").c_str(), CFile::modeRead | CFile::shareDenyNone));
}

TEST_F(CFileTest, MissingFileFailsOpenAndTheOpeningConstructorThrows) {
  CFileException error;
  CFile file;
  EXPECT_FALSE(file.Open(PathOf("missing").c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(error.m_strFileName, CStringW(PathOf("missing").c_str()));
  bool thrown = false;
  try {
    CFile opened(CStringA(PathOf("missing").c_str()).GetString(), CFile::modeRead);
  } catch (CFileException* e) {
    thrown = e->m_cause == CFileException::fileNotFound;
    e->Delete();
  }
  EXPECT_TRUE(thrown);
}

TEST_F(CFileTest, CreateTruncatesUnlessToldNotTo) {
  WriteFile("data.bin", "old content");
  {
    CFile file(PathOf("data.bin").c_str(), CFile::modeWrite | CFile::modeCreate | CFile::modeNoTruncate);
    EXPECT_EQ(file.GetLength(), 11u);
    file.SeekToEnd();
    file.Write("!", 1);
  }
  {
    CFile file(PathOf("data.bin").c_str(), CFile::modeReadWrite | CFile::modeCreate);
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("abc", 3);
    file.SetLength(1);
    EXPECT_EQ(file.GetLength(), 1u);
  }
}

TEST(CMemFileTest, GrowsWritesReadsAndFillsGapsWithZeros) {
  CMemFile file(4);
  file.Write("abcdef", 6);
  EXPECT_EQ(file.GetLength(), 6u);
  file.Seek(8, CFile::begin);
  file.Write("z", 1);
  EXPECT_EQ(file.GetLength(), 9u);
  file.SeekToBegin();
  char buffer[16] = {};
  ASSERT_EQ(file.Read(buffer, 16), 9u);
  EXPECT_EQ(std::string(buffer, 9), std::string("abcdef\0\0z", 9));
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  file.Seek(20, CFile::begin);
  EXPECT_EQ(file.Read(buffer, 1), 0u);
  file.SetLength(2);
  EXPECT_EQ(file.GetPosition(), 2u);
  EXPECT_EQ(file.Seek(-1, CFile::end), 1u);
  ASSERT_EQ(file.Read(buffer, 4), 1u);
  EXPECT_EQ(buffer[0], 'b');
  file.Close();
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(CMemFileTest, SeekBeforeTheStartIsABadSeek) {
  CMemFile file;
  file.Write("ab", 2);
  int cause = -1;
  try {
    file.Seek(-3, CFile::current);
  } catch (CFileException* e) {
    cause = e->m_cause;
    e->Delete();
  }
  EXPECT_EQ(cause, CFileException::badSeek);
  EXPECT_EQ(file.GetPosition(), 2u);
}

}  // namespace
