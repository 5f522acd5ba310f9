// The module log: switched on by its file, beside the module, emptied above
// 10 MiB, and what its lines look like.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "codec_fixture.h"
#include "module_log.h"
#include "platform/kernel/clock.h"

namespace trennic::testing {
namespace {

namespace fs = std::filesystem;

class ModuleLogTest : public TrennicTest {
 protected:
  // A document creation looks at the switch again, as every creation does.
  void CreateADocument() { delete CQelCmd::Create(kTestTags); }
};

TEST_F(ModuleLogTest, WithoutItsFileNothingIsCreatedOrWritten) {
  CreateADocument();
  EXPECT_FALSE(LogIsOn());
  LogFormat(false, "line\r\n");
  LogBanner("Trennic");
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(ModuleLogTest, TheFileBesideTheModuleSwitchesItOnAndOff) {
  std::ofstream(LogPath()).flush();
  CreateADocument();
  EXPECT_TRUE(LogIsOn());
  LogFormat(false, "first %d\r\n", 1);
  LogWrite("raw", 3, 2);
  EXPECT_EQ(LogText(), "first 1\r\nraw\r\n\r\n");
  // Deleted, it stays deleted: no write makes it again.
  fs::remove(LogPath());
  LogFormat(false, "lost\r\n");
  EXPECT_FALSE(fs::exists(LogPath()));
  CreateADocument();
  EXPECT_FALSE(LogIsOn());
}

TEST_F(ModuleLogTest, AReadOnlyFileDisablesLogging) {
  std::ofstream(LogPath()).flush();
  fs::permissions(LogPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  CreateADocument();
  EXPECT_FALSE(LogIsOn());
  LogWrite("x", 1, 1);
  EXPECT_EQ(fs::file_size(LogPath()), 0u);
}

TEST_F(ModuleLogTest, ALinkInPlaceOfTheFileIsNotFollowed) {
  const fs::path target = folder_.path() / "elsewhere.txt";
  std::ofstream(target).flush();
  fs::create_symlink(target, LogPath());
  CreateADocument();
  EXPECT_FALSE(LogIsOn());
  LogWrite("x", 1, 1);
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST_F(ModuleLogTest, AFileAbove10MiBIsEmptiedByTheNextCreation) {
  const std::string bytes(10485760, 'x');
  std::ofstream(LogPath(), std::ios::binary) << bytes;
  CreateADocument();
  EXPECT_EQ(fs::file_size(LogPath()), 10485760u);
  std::ofstream(LogPath(), std::ios::binary | std::ios::app) << 'y';
  CreateADocument();
  EXPECT_EQ(fs::file_size(LogPath()), 0u);
  EXPECT_TRUE(LogIsOn());
}

TEST_F(ModuleLogTest, StampsCountFromTheirBaseWhichEachSessionTakesAgain) {
  platform::FakeClock clock;
  platform::SetClockForTesting(&clock);
  EXPECT_EQ(LogStamp(), "[0.000] ");
  clock.Advance(std::chrono::milliseconds(1234));
  EXPECT_EQ(LogStamp(), "[1.234] ");
  clock.Advance(std::chrono::seconds(100));
  EXPECT_EQ(LogStamp(), "[101.234] ");
  LogResetTimeBase();
  EXPECT_EQ(LogStamp(), "[0.000] ");
  platform::SetClockForTesting(nullptr);
}

TEST_F(ModuleLogTest, LinesOfTheirKinds) {
  platform::FakeClock clock;
  platform::SetClockForTesting(&clock);
  SwitchLogOn();
  LogBanner("Trennic");
  LogSystemError(126, 40, "httpxml.cpp", "Fennor.dll");
  LogSystemError(0, 41, "httpxml.cpp", "not written");
  LogSystemError(127, 42, "httpxml.cpp", nullptr);
  LogProcessError(7, "memxfile.cpp", "No tag name.");
  LogProcessError(8, "memxfile.cpp", "");
  const CMemoryException memory(FALSE);
  const CInvalidArgException invalid(FALSE);
  const CFileException file(CFileException::fileNotFound, 2, u"/x/page.tif");
  const CInternetException internet(12002);
  LogException(&memory, 1, "qelcmd.cpp");
  LogException(&invalid, 2, "qelcmd.cpp");
  LogException(&file, 3, "qelcmd.cpp");
  LogException(&internet, 4, "qelnet.cpp");
  platform::SetClockForTesting(nullptr);

  const std::string log = LogText();
  const std::regex banner(R"(^\r\n\[0\.000\]  ==========  \d{4}/\d\d/\d\d \d\d:\d\d:\d\d Trennic ========== \r\n)");
  EXPECT_TRUE(std::regex_search(log, banner)) << log;
  EXPECT_NE(log.find("\r\nhttpxml.cpp(40) : System Error(126)\r\nMessage: Fennor.dll\r\n"
                     "httpxml.cpp(42) : System Error(127)\r\n"
                     "memxfile.cpp(7) : Process Error\r\nMessage: No tag name.\r\n"
                     "memxfile.cpp(8) : Process Error\r\n"
                     "qelcmd.cpp(1) : CMemoryException Error(14)\r\n"
                     "qelcmd.cpp(2) : CInvalidArgException Error(0)\r\n"
                     "qelcmd.cpp(3) : CFileException Error(2)\r\nMessage: The file /x/page.tif does not exist.\r\n"
                     "qelnet.cpp(4) : CInternetException Error(12002)\r\nMessage: The request timed out.\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("not written"), std::string::npos);
}

TEST_F(ModuleLogTest, RequestHeadersLeaveOutTheCredentialsAndTheHost) {
  SwitchLogOn();
  LogRequestHeaders(
      "POST /cgi-bin/Authenticate.cgi HTTP/1.0\r\n"
      "Accept: application/*, text/*, image/*\r\n"
      "authorization: Basic dGFybzpzM2NyZXQ=\r\n"
      "Host: 192.168.10.20:8080\r\n"
      "Date: Mon, 05 Oct 2026 15:09:30 GMT\r\n");
  EXPECT_EQ(LogText(),
            "POST /cgi-bin/Authenticate.cgi HTTP/1.0\r\n"
            "Accept: application/*, text/*, image/*\r\n"
            "Date: Mon, 05 Oct 2026 15:09:30 GMT\r\n"
            "Host: ***.***.***.***\r\n");
  // A block cut at 1024 bytes never keeps a piece of an Authorization line.
  fs::resize_file(LogPath(), 0);
  LogRequestHeaders(std::string(1010, 'a') + "\r\nAuthorization: Basic dGFybzpzM2NyZXQ=\r\nX: y\r\n");
  EXPECT_EQ(LogText(), std::string(1010, 'a') + "\r\nX: y\r\nHost: ***.***.***.***\r\n");
}

TEST_F(ModuleLogTest, TheWideFormWritesAnsiWithoutStampOrLineEndAndKeepsTheLastError) {
  SwitchLogOn();
  SetLastError(1234);
  LogFormatW(u"%s(%d) %hs\r\n", u"\u65e5\u672c", 42, "ansi");
  EXPECT_EQ(GetLastError(), 1234u);
  LogWriteW(u"\u30c6\u30b9\u30c8");
  EXPECT_EQ(GetLastError(), 1234u);
  // The machine's code page is 932: the wide text arrives as Shift_JIS.
  EXPECT_EQ(LogText(), "\x93\xfa\x96\x7b(42) ansi\r\n\x83\x65\x83\x58\x83\x67");
  fs::remove(LogPath());
  CreateADocument();
  SetLastError(5678);
  LogFormatW(u"lost\r\n");
  EXPECT_FALSE(fs::exists(LogPath()));
  EXPECT_EQ(GetLastError(), 5678u);
}

struct PathCase {
  const char* path;
  UINT flags;
  const char16_t* part;
};
constexpr PathCase kPathCases[] = {
    {"/a/b/Trennic.so", kPathFolder, u"/a/b/"},
    {"/a/b/Trennic.so", kPathFileName, u"Trennic"},
    {"/a/b/Trennic.so", kPathExtension, u".so"},
    {"/a/b/Trennic.so", kPathFolder | kPathFileName, u"/a/b/Trennic"},
    {"/a/b/Trennic.so", kPathFolder | kPathFileName | kPathExtension, u"/a/b/Trennic.so"},
    {"/a/b/Trennic.so", 0, u"/a/b/Trennic.so"},
    {"/Trennic.so", kPathFolder, u"/"},
    {"Trennic", kPathFolder | kPathExtension, u""},
    {"a.d/Trennic", kPathFileName | kPathExtension, u"Trennic"},
    {"", kPathFileName, u""},
};

TEST(PathPartTest, PartsOfAPath) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.flags));
    const std::string path(c.path);
    EXPECT_EQ(PathPart(std::u16string(path.begin(), path.end()), c.flags), c.part);
  }
}

}  // namespace
}  // namespace trennic::testing
