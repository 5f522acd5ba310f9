/*
 * Checks how command-line arguments fill CCmdLineInfo: the four formats the rendering plug-in
 * writes, the option-name and number rules, values quoted by platform::BuildCommandLine, the
 * parameter log with its masked digest, and CmdTextToInt. Parse splits a line with
 * platform::ParseCommandLine and hands the arguments to
 * classlib_internal::ParseCommandLineArguments. ExpectMembers then compares all eighteen members
 * against an Expected whose unnamed fields stay zero or empty.
 */
#include "dorvisk/cmd_line_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_reader.h"
#include "platform/base/command_line.h"
#include "platform/base/unicode.h"

namespace {

// Parses a command line as the program's start-up does.
void Parse(CCmdLineInfo& info, std::u16string_view line) {
  classlib_internal::ParseCommandLineArguments(info, platform::ParseCommandLine(line));
}

// What one command line must give; null texts are expected empty.
struct Expected {
  // The defaults are what a fresh CCmdLineInfo holds when no option applies, so designated
  // initializers name only what an argument sets.
  DWORD mode = 0;
  const char16_t* driver = u"";
  const char16_t* server = u"";
  DWORD port = 0;
  DWORD local_pipe = 0;
  const char16_t* ie_run = u"";
  const char16_t* url = u"";
  const char16_t* contents = u"";
  const char16_t* submit_doc_list = u"";
  const char16_t* user = u"";
  const char16_t* job_id = u"";
  DWORD result_display = 0;
  const char16_t* client_ip = u"";
  DWORD tr_count = 0;
  DWORD optional_func = 0;
  const char16_t* printer = u"";
  const char16_t* machine_name = u"";
  const char16_t* machine_location = u"";
};

// A named command line and the members it should fill.
struct Case {
  const char* name;
  const char16_t* line;
  Expected expected;
};

void ExpectMembers(const CCmdLineInfo& info, const Expected& e) {
  EXPECT_EQ(info.m_nMode, e.mode);
  EXPECT_EQ(info.m_sDriverName, e.driver);
  EXPECT_EQ(info.m_sServerName, e.server);
  EXPECT_EQ(info.m_nHttpPort, e.port);
  EXPECT_EQ(info.m_nCmdPipeNameLocalID, e.local_pipe);
  EXPECT_EQ(info.m_sIERun, e.ie_run);
  EXPECT_EQ(info.m_sUrl, e.url);
  EXPECT_EQ(info.m_sContents, e.contents);
  EXPECT_EQ(info.m_sSubmitDocList, e.submit_doc_list);
  EXPECT_EQ(info.m_is_user, e.user);
  EXPECT_EQ(info.m_sJobid, e.job_id);
  EXPECT_EQ(info.m_nReultDisplay, e.result_display);
  EXPECT_EQ(info.m_sCientIP, e.client_ip);
  EXPECT_EQ(info.m_ntrcount, e.tr_count);
  EXPECT_EQ(info.m_OptionalFunc, e.optional_func);
  EXPECT_EQ(info.m_sPrinterName, e.printer);
  EXPECT_EQ(info.m_smachine_name, e.machine_name);
  EXPECT_EQ(info.m_smachine_location, e.machine_location);
}

// The four command lines the rendering plug-in writes, filled as it fills them.
const Case kWatchThreadFormats[] = {
    {"A send dialog",
     uR"(/opt/norvane/drivers/Dorvisk "/dn=Fax on Desk 2" "/srv=\\PRINTHOST" "/pn=8080" "/cpl=1" "/opfunc=1")",
     {.driver = u"Fax on Desk 2", .server = uR"(\\PRINTHOST)", .port = 8080, .local_pipe = 1, .optional_func = 1}},
    {"B job type",
     uR"(/opt/norvane/drivers/Dorvisk "/mode=1" "/user=sato" "/contents=4" "/SubmitDocList=1" )",
     {.mode = 1, .contents = u"4", .submit_doc_list = u"1", .user = u"sato"}},
    {"C result notice",
     uR"("/opt/norvane/drivers/Dorvisk" /mode="2" /srv="192.168.1.20" /pn="80" /clientip="192.168.1.7" /jobid="00000042" /contents="4" /resultdisplay="1" /dn="Fax" /trcount="3")",
     {.mode = 2, .driver = u"Fax", .server = u"192.168.1.20", .port = 80, .contents = u"4", .job_id = u"00000042",
      .result_display = 1, .client_ip = u"192.168.1.7", .tr_count = 3}},
    {"D browser login",
     uR"("/opt/norvane/drivers/Dorvisk" /ierun="/usr/bin/firefox" /url="http://192.168.1.20:80/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=192.168.1.7&DIGEST=0a1b2c")",
     {.ie_run = u"/usr/bin/firefox",
      .url = u"http://192.168.1.20:80/FAXLOGIN.HTM?SERVICENO=00000042&SENDERIP=192.168.1.7&DIGEST=0a1b2c"}},
};

// Format A quotes each whole argument, while C and D quote only the value after '='; both shapes
// yield the bare value, and the backslashes of \\PRINTHOST pass through unchanged.
TEST(CmdLineInfoTest, TheFourFormatsOfThePluginFillTheirMembers) {
  for (const Case& c : kWatchThreadFormats) {
    SCOPED_TRACE(c.name);
    CCmdLineInfo info;
    Parse(info, c.line);
    ExpectMembers(info, c.expected);
    // No argument is taken as a file name, so the shell command stays FileNew.
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
  }
}

TEST(CmdLineInfoTest, NamesMatchByPrefixInAnyCaseAndValuesAsTheTableSays) {
  // Names take '/' or '-' in any case; a name with extra letters such as dnx sets nothing; an
  // argument without a flag character is ignored; a repeated option keeps its last value. A number
  // reads its leading decimal digits, so 8080abc gives 8080, x1 and -1 give 0, 007 gives 7, and
  // 99999999999 saturates at 0xFFFFFFFF. A text value is everything after the first '=', with its
  // case kept.
  const Case kCases[] = {
      {"capital name", u"app /SubmitDocList=1", {.submit_doc_list = u"1"}},
      {"minus and capitals", u"app -MODE=2", {.mode = 2}},
      {"digits then rest", u"app /pn=8080abc /cpl=x1", {.port = 8080}},
      {"empty user", u"app /user=", {}},
      {"later wins", u"app /mode=2 /mode=1", {.mode = 1}},
      {"no such option", u"app /dnx=a /dn=", {}},
      {"not a flag", u"app dn=Fax", {}},
      {"every other text", u"app /printername=P /machinename=M /machinelocation=L -CLIENTIP=1.2.3.4",
       {.client_ip = u"1.2.3.4", .printer = u"P", .machine_name = u"M", .machine_location = u"L"}},
      {"number past 32 bits", u"app /trcount=99999999999 /resultdisplay=007", {.result_display = 7,
                                                                                .tr_count = 0xFFFFFFFFu}},
      {"sign is no digit", u"app /pn=-1 /opfunc=+3", {}},
      {"value keeps its own equals and case", u"app /Dn=A=b=C", {.driver = u"A=b=C"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CCmdLineInfo info;
    Parse(info, c.line);
    ExpectMembers(info, c.expected);
  }
}

TEST(CmdLineInfoTest, HostileValuesWrittenByTheQuotingRulesStayOneValue) {
  // Each value as the writer quotes it: whatever it holds, it reads back as
  // exactly that value of its own option and adds none.
  const std::u16string kHostile[] = {
      u"Fax\" /mode=2 \"x", u"a b /cpl=1", u"/mode=1", u"-srv=10.0.0.1", uR"(C:\path\)", uR"(q\"/mode=2)",
      u"\"\"", u"tab\there",
  };
  // Each value goes through the writer's quoting and back through Parse. It must come back whole
  // in both options while the mode, pipe ID and server stay at their defaults, so embedded quotes,
  // spaces, flags, trailing backslashes and tabs open no new argument.
  for (const std::u16string& value : kHostile) {
    SCOPED_TRACE(platform::Utf16ToUtf8(value));
    const std::vector<std::u16string> arguments = {u"/opt/Dorvisk", u"/dn=" + value, u"/user=" + value};
    const std::optional<std::u16string> line = platform::BuildCommandLine(arguments);
    ASSERT_TRUE(line.has_value());
    CCmdLineInfo info;
    Parse(info, *line);
    EXPECT_EQ(info.m_sDriverName, value.c_str());
    EXPECT_EQ(info.m_is_user, value.c_str());
    EXPECT_EQ(info.m_nMode, 0u);
    EXPECT_EQ(info.m_nCmdPipeNameLocalID, 0u);
    EXPECT_TRUE(info.m_sServerName.IsEmpty());
  }
}

TEST(CmdLineInfoTest, EachParameterIsLoggedWithoutTheDigest) {
  dorvisk::testing::LoggedProgram program;
  CCmdLineInfo info;
  // -pn=8080abc leaves the text abc after the digits, which is logged as pszEndPtr; /MODE=2 logs
  // no member line.
  Parse(info, uR"(app -pn=8080abc /MODE=2 /url="http://h:80/FAXLOGIN.HTM?SERVICENO=1&DIGEST=5ec7e7")");
  const auto entries = program.EntriesFrom(u"Start param");
  const std::u16string tag = u"CCmdLineInfo::ParseParam : ";
  // Each argument logs its text with the flag and last-argument markers, then the text again, then
  // the member it set; the DIGEST value after '=' shows as eight asterisks in every line.
  const std::vector<std::u16string> expected = {
      tag + u"Start param=pszParam=pn=8080abc,bFlag=TRUE,bLast=FALSE\r\n",
      tag + u"pszParam=pn=8080abc\r\n",
      tag + u"m_nHttpPort=8080\r\n",
      tag + u"pszEndPtr=abc\r\n",
      tag + u"Start param=pszParam=MODE=2,bFlag=TRUE,bLast=FALSE\r\n",
      tag + u"pszParam=MODE=2\r\n",
      tag + u"Start param=pszParam=url=http://h:80/FAXLOGIN.HTM?SERVICENO=1&DIGEST=********,bFlag=TRUE,bLast=TRUE\r\n",
      tag + u"pszParam=url=http://h:80/FAXLOGIN.HTM?SERVICENO=1&DIGEST=********\r\n",
      tag + u"m_sUrl=http://h:80/FAXLOGIN.HTM?SERVICENO=1&DIGEST=********\r\n",
  };
  EXPECT_EQ(entries, expected);
  // The member itself keeps the digest for the browser.
  EXPECT_TRUE(info.m_sUrl.GetView().ends_with(u"DIGEST=5ec7e7"));
}

TEST(CmdLineInfoTest, NumberTextsReadAsSignedDecimals) {
  struct IntCase {
    const char16_t* text;
    int value;
  };
  // Leading spaces are skipped, reading stops at the first non-digit, a sign is allowed, and
  // results clamp to the int range: 99999999999 gives 2147483647.
  constexpr IntCase kCases[] = {{u"", 0}, {u"4", 4}, {u"-3", -3}, {u" 12x", 12}, {u"x1", 0},
                                {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1}};
  for (const IntCase& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(CmdTextToInt(c.text), c.value);
  }
}

}  // namespace
