#include "classlib/command_line_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/command_line.h"
#include "platform/base/unicode.h"

namespace {

// Records what the parse hands over, on top of the standard handling.
class RecordingInfo : public CCommandLineInfo {
 public:
  void ParseParam(const WCHAR* pszParam, BOOL bFlag, BOOL bLast) override {
    calls.push_back(std::u16string(bFlag ? u"flag:" : u"text:") + pszParam + (bLast ? u":last" : u""));
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
  }
  std::vector<std::u16string> calls;
};

TEST(CCommandLineInfoTest, EachArgumentReachesParseParamWithFlagAndLast) {
  RecordingInfo info;
  const auto arguments = platform::ParseCommandLine(uR"("C:\x\Dorvisk.exe" /mode="2" -MODE=1 "/dn=a b" plain)");
  classlib_internal::ParseCommandLineArguments(info, arguments);
  EXPECT_EQ(info.calls, (std::vector<std::u16string>{u"flag:mode=2", u"flag:MODE=1", u"flag:dn=a b", u"text:plain:last"}));
  EXPECT_EQ(info.m_strFileName, u"plain");
  EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
}

TEST(CCommandLineInfoTest, StandardHandlingOfShellSwitches) {
  struct Case {
    const char16_t* line;
    int shell_command;
    BOOL show_splash;
    const char16_t* file;
    const char16_t* printer;
  };
  constexpr Case kCases[] = {
      {u"app", CCommandLineInfo::FileNew, TRUE, u"", u""},
      // Options of the program's own are no shell switches.
      {u"app /mode=1 /dn=Fax", CCommandLineInfo::FileNew, TRUE, u"", u""},
      {u"app doc.txt", CCommandLineInfo::FileOpen, TRUE, u"doc.txt", u""},
      {u"app /p doc.txt", CCommandLineInfo::FilePrint, TRUE, u"doc.txt", u""},
      {u"app /P doc.txt", CCommandLineInfo::FileOpen, TRUE, u"doc.txt", u""},
      {u"app /pt doc.txt Fax drv port", CCommandLineInfo::FilePrintTo, TRUE, u"doc.txt", u"Fax"},
      {u"app -dde", CCommandLineInfo::FileDDE, TRUE, u"", u""},
      {u"app /EMBEDDING", CCommandLineInfo::FileNew, FALSE, u"", u""},
      {u"app /automation", CCommandLineInfo::FileNew, FALSE, u"", u""},
      {u"app /unregserver", CCommandLineInfo::AppUnregister, TRUE, u"", u""},
      {u"app /Register", CCommandLineInfo::AppRegister, TRUE, u"", u""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.line));
    CCommandLineInfo info;
    classlib_internal::ParseCommandLineArguments(info, platform::ParseCommandLine(c.line));
    EXPECT_EQ(info.m_nShellCommand, c.shell_command);
    EXPECT_EQ(info.m_bShowSplash, c.show_splash);
    EXPECT_EQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_strPrinterName, c.printer);
  }
}

}  // namespace
