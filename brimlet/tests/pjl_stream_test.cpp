#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pjl_record.h"
#include "pjl_stream_fixture.h"
#include "platform/base/format.h"

namespace brimlet {
namespace {

using testing::PjlStreamTest;
using testing::SplitLines;
using testing::SpoolCapture;

struct Page {
  PageInfo info{};
  PageHeader header{};
};

Page FaxPage() {
  Page page;
  page.info.DevId = PI_DEVID_FAX;
  page.header.Resolution = 200;
  page.header.Width = 1728;
  page.header.Height = 2339;
  page.header.CopyNum = 1;
  page.header.Coding = 1;
  page.header.IsSupportedPrinter = 1;
  return page;
}

std::string ServiceIdLine(LONG id) { return platform::FormatAnsi("@PJL SET FAXSERVERID=%08d", id); }

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class JobHeaderTest : public PjlStreamTest {
 protected:
  // The lines SetPjlCmd writes for one page with a fresh record.
  std::vector<std::string> HeaderLines(Page page, PageHeader* header_after = nullptr) {
    EXPECT_TRUE(InitPjlCmdWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 20));
    EXPECT_TRUE(SetPjlCmd(&page.info, &page.header, FALSE));
    FlushPjlCmd();
    if (header_after) *header_after = page.header;
    EndPjlCmd();
    return SplitLines(spool_.bytes);
  }
};

// The tail every fax header block of these cases shares: from STACK to the page lines.
std::vector<std::string> CommonTail(const std::vector<std::string>& sender_ip, const char* resolution = "200") {
  std::vector<std::string> tail = {"@PJL SET STACK       = OFF", std::string("@PJL SET RESOLUTION  = ") + resolution,
                                   "@PJL SET ECONOMODE   = OFF", "@PJL SET OUTPUTORDER = NORMAL",
                                   "@PJL SET OUTBIN      = UPPER", "@PJL SET OUTPUTPC = FAXPC"};
  tail = Concat(tail, sender_ip);
  return Concat(tail, {"@PJL SET IMAGEFORMAT = MMR", "@PJL SET CRISSCROSS = OFF", "@PJL SET INTRAY = AUTO",
                       "@PJL SET MEDIATYPE = PLAIN", "@PJL SET PAPERWIDTH = 1728", "@PJL SET PAPERLENGTH = 2339",
                       "@PJL SET ORIENTATION = PORTRAIT", "@PJL SET PAPER = A4"});
}

TEST_F(JobHeaderTest, WritesEveryLineOfTheHeaderBlockInOrder) {
  struct Case {
    const char* name;
    std::function<void(Page&)> setup;
    std::vector<std::string> middle;  // from SECURITY up to FINISH (or BINDING)
  };
  const std::vector<Case> cases = {
      {"advanced fax, send",
       [](Page&) {},
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"simple mode: no job type lines",
       [](Page& p) { p.header.FaxBrowser = 1; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=OFF", "{ID}",
        "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"save in the user box: no FAXTXDOC",
       [](Page& p) { p.header.FaxItem = 1; p.header.FaxTxDocList = 1; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=PRIVATE",
        "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"user name, security on, sent list, collated copies",
       [](Page& p) {
         p.header.SecurityPrint = 1;
         p.header.FaxTxDocList = 1;
         p.header.Collated = 1;
         p.header.CopyNum = 3;
         std::u16string_view user = u"Ann \"X\"\tB";
         user.copy(p.header.FaxUserName, user.size());
       },
       {"@PJL SET SECURITY = ON", "@PJL SET USERNAME = \"Ann 'X' B\"", "@PJL JOB NAME = \"doc\"",
        "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX", "@PJL SET FAXTXDOC=ON", "{ID}", "@PJL SET QTY = 3",
        "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"not a supported printer: no SECURITY, no USERNAME",
       [](Page& p) {
         p.header.IsSupportedPrinter = 0;
         std::u16string_view user = u"ann";
         user.copy(p.header.FaxUserName, user.size());
       },
       {"@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX", "@PJL SET FAXTXDOC=OFF", "{ID}",
        "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"out-of-range copies, job type and browser word fall back",
       [](Page& p) { p.header.CopyNum = 1000; p.header.FaxItem = 9; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE"}},
      {"staple 7 falls back to LEFT, duplex with staple binds",
       [](Page& p) { p.header.Staple = 7; p.header.Duplex = 1; p.header.DuplexBinding = 1; p.header.Angle = 90; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = ON", "@PJL SET ANGLE       = 90",
        "@PJL SET STAPLE      = LEFT", "@PJL SET STAPLEPOINT = UPPERLEFT", "@PJL SET FINISH = STAPLE",
        "@PJL SET BINDING = SHORTEDGE"}},
      {"staple and punch: both blocks, FINISH BOTH, a bad angle becomes 0",
       [](Page& p) { p.header.Staple = 1; p.header.Punch = 2; p.header.PunchHoles = 1; p.header.Angle = 45; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET ANGLE       = 0",
        "@PJL SET STAPLE      = UPPER", "@PJL SET STAPLEPOINT = UPPERLEFT", "@PJL SET ANGLE      = 0",
        "@PJL SET PUNCH      = LOWER", "@PJL SET PUNCHHOLES = 3", "@PJL SET FINISH = BOTH"}},
      {"punch only, duplex without finishing would not bind",
       [](Page& p) { p.header.Punch = 4; p.header.Angle = 180; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET ANGLE      = 180",
        "@PJL SET PUNCH      = RIGHT", "@PJL SET PUNCHHOLES = 2", "@PJL SET FINISH = PUNCH"}},
      {"duplex alone: no BINDING",
       [](Page& p) { p.header.Duplex = 1; },
       {"@PJL SET SECURITY = OFF", "@PJL JOB NAME = \"doc\"", "@PJL SET FAXBROWSER=ON", "@PJL SET FAXITEM=TX",
        "@PJL SET FAXTXDOC=OFF", "{ID}", "@PJL SET COPIES = 1", "@PJL SET DUPLEX = ON", "@PJL SET FINISH = NONE"}},
  };
  const auto sender_ip = SenderIpLines();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spool_ = {};
    Page page = FaxPage();
    c.setup(page);
    const LONG id = GetServiceNo() + 1;
    std::vector<std::string> expected = {"\x1b%-12345X@PJL ", "@PJL ENTER LANGUAGE = GDIF"};
    for (std::string line : c.middle) expected.push_back(line == "{ID}" ? ServiceIdLine(id) : line);
    expected = Concat(expected, CommonTail(sender_ip));
    EXPECT_EQ(HeaderLines(page), expected);
  }
}

TEST_F(JobHeaderTest, AllZeroRecordFallsBackToTheDefaults) {
  Page page;  // every field 0: a printer page (DevId 0)
  const auto lines = HeaderLines(page);
  std::vector<std::string> expected = {"\x1b%-12345X@PJL ", "@PJL ENTER LANGUAGE = GDIP", "@PJL JOB NAME = \"doc\"",
                                       "@PJL SET COPIES = 1", "@PJL SET DUPLEX = OFF", "@PJL SET FINISH = NONE",
                                       "@PJL SET STACK       = OFF", "@PJL SET RESOLUTION  = 600",
                                       "@PJL SET ECONOMODE   = OFF", "@PJL SET OUTPUTORDER = NORMAL",
                                       "@PJL SET OUTBIN      = UPPER", "@PJL SET OUTPUTPC = FAXPC"};
  expected = Concat(expected, SenderIpLines());
  expected = Concat(expected, {"@PJL SET IMAGEFORMAT = MH", "@PJL SET CRISSCROSS = OFF", "@PJL SET INTRAY = AUTO",
                               "@PJL SET MEDIATYPE = PLAIN", "@PJL SET PAPERWIDTH = 0", "@PJL SET PAPERLENGTH = 0",
                               "@PJL SET ORIENTATION = PORTRAIT", "@PJL SET PAPER = A4"});
  EXPECT_EQ(lines, expected);
}

TEST_F(JobHeaderTest, AngleFollowsTheQuarterTurn) {
  struct Case {
    SHORT rotate, paper, angle, expected;
  };
  const Case cases[] = {
      {0, 0, 90, 90},    // no turn
      {1, 1, 90, 180},   // A5 turns right: +90
      {1, 1, 270, 0},    // wraps 360 to 0
      {3, 0, 0, 90},     // finisher right turn
      {1, 0, 0, 270},    // A4 turns left: 0 becomes 270
      {2, 0, 180, 90},   // finisher left turn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rotate " << c.rotate << " paper " << c.paper << " angle " << c.angle);
    spool_ = {};
    Page page = FaxPage();
    page.info.BmpRotate = c.rotate;
    page.header.Paper = c.paper;
    page.header.Staple = 3;
    page.header.Angle = c.angle;
    PageHeader after{};
    const auto lines = HeaderLines(page, &after);
    EXPECT_EQ(after.Angle, c.expected) << "the corrected angle is written back";
    EXPECT_NE(std::find(lines.begin(), lines.end(), platform::FormatAnsi("@PJL SET ANGLE       = %d", c.expected)),
              lines.end());
  }
}

TEST_F(PjlStreamTest, PageLinesRepeatOnlyWhatChanged) {
  ASSERT_TRUE(InitPjlCmdWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 20));
  Page first = FaxPage();
  ASSERT_TRUE(SetPjlCmd(&first.info, &first.header, FALSE));
  CurrentPjlRecord()->page_counter += 1;  // as the first page's data block does
  FlushPjlCmd();

  spool_ = {};
  Page same = FaxPage();
  same.header.DriverNupEnable = 1;
  same.header.MultPagePrint = 3;
  same.header.SlowSpeedUI = 1;
  same.header.LetterHeadPageDuplex = 2;
  ASSERT_TRUE(SetPjlCmd(&same.info, &same.header, FALSE));
  FlushPjlCmd();
  EXPECT_EQ(SplitLines(spool_.bytes), (std::vector<std::string>{"@PJL SET PAGEDUPLEX = ON",
                                                                "@PJL SET SLOWSPEED = OFF",
                                                                "@PJL SET DRIVERNUP = 4"}))
      << "no header block, no unchanged page setting";

  spool_ = {};
  Page changed = FaxPage();
  changed.header.Casset = 9;  // out of range: AUTO, but remembered as 9
  changed.header.Paper = 3;
  changed.header.Orient = 1;
  changed.header.Width = -5;
  changed.header.DriverNupEnable = 1;
  changed.header.MultPagePrint = 7;
  ASSERT_TRUE(SetPjlCmd(&changed.info, &changed.header, FALSE));
  ASSERT_TRUE(SetPjlCmd(&changed.info, &changed.header, FALSE));
  FlushPjlCmd();
  EXPECT_EQ(SplitLines(spool_.bytes),
            (std::vector<std::string>{"@PJL SET INTRAY = AUTO", "@PJL SET PAPERWIDTH = 4992",
                                      "@PJL SET ORIENTATION = LANDSCAPE", "@PJL SET PAPER = LETTER",
                                      "@PJL SET DRIVERNUP = 1", "@PJL SET DRIVERNUP = 1"}))
      << "raw values are remembered, so the fallbacks are not repeated either";
}

TEST_F(PjlStreamTest, FaxBlockGoesIntoOneJobOnlyAndServiceIdCounts) {
  const std::string block = "@PJL SET FAXNUMBER=0123\r\n";
  const LONG before = GetServiceNo();
  for (int job = 1; job <= 3; ++job) {
    SCOPED_TRACE(job);
    spool_ = {};
    ASSERT_TRUE(InitPjlCmdWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 20));
    if (job == 1) {
      ASSERT_TRUE(SetPjlFaxCmd(reinterpret_cast<const BYTE*>(block.data()), static_cast<DWORD>(block.size())));
    }
    Page page = FaxPage();
    ASSERT_TRUE(SetPjlCmd(&page.info, &page.header, FALSE));
    ASSERT_TRUE(SetPjlCmd(&page.info, &page.header, FALSE)) << "a second page of the job";
    FlushPjlCmd();
    EndPjlCmd();
    const auto lines = SplitLines(spool_.bytes);
    EXPECT_EQ(GetServiceNo(), before + job);
    auto id = std::find(lines.begin(), lines.end(), ServiceIdLine(before + job));
    ASSERT_NE(id, lines.end());
    const bool carries_block = id + 1 != lines.end() && *(id + 1) == "@PJL SET FAXNUMBER=0123";
    EXPECT_EQ(carries_block, job == 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "@PJL ENTER LANGUAGE = GDIF"), 1);
  }
}

TEST_F(PjlStreamTest, LongDocumentNamesAreCutAndEmptyOnesNamed) {
  std::u16string long_name(300, u'n');
  ASSERT_TRUE(InitPjlCmdWithBufferSize(long_name.c_str(), SpoolCapture::Callback, &spool_, 1 << 20));
  Page page = FaxPage();
  SetPjlCmd(&page.info, &page.header, FALSE);
  FlushPjlCmd();
  EndPjlCmd();
  const auto lines = SplitLines(spool_.bytes);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL JOB NAME = \"" + std::string(256, 'n') + "\""), lines.end());

  spool_ = {};
  ASSERT_TRUE(InitPjlCmdWithBufferSize(u"", SpoolCapture::Callback, &spool_, 1 << 20));
  SetPjlCmd(&page.info, &page.header, FALSE);
  FlushPjlCmd();
  const auto named = SplitLines(spool_.bytes);
  EXPECT_NE(std::find(named.begin(), named.end(), "@PJL JOB NAME = \"non document name\""), named.end());
}

TEST_F(PjlStreamTest, SmallBufferOverflowsThroughTheCallback) {
  ASSERT_TRUE(InitPjlCmdWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 16));
  const std::string a(10, 'a'), b(10, 'b'), huge(40, 'h');
  auto bytes = [](const std::string& s) { return std::span<const BYTE>(reinterpret_cast<const BYTE*>(s.data()), s.size()); };
  ASSERT_TRUE(AppendPjlBytes(bytes(a)));
  EXPECT_EQ(spool_.calls, 0);
  ASSERT_TRUE(AppendPjlBytes(bytes(b)));
  EXPECT_EQ(spool_.call_sizes, std::vector<std::size_t>{10}) << "a full buffer flushes before the next block";
  ASSERT_TRUE(AppendPjlBytes(bytes(huge)));
  EXPECT_EQ(spool_.call_sizes, (std::vector<std::size_t>{10, 10, 40})) << "a block larger than the buffer bypasses it";
  FlushPjlCmd();
  EXPECT_EQ(spool_.bytes, a + b + huge) << "nothing lost, nothing reordered";
  EXPECT_EQ(CurrentPjlRecord()->spool_used, 0u);
}

TEST_F(PjlStreamTest, WithoutACallbackTheBufferKeepsItsBytesUntilItOverflows) {
  ASSERT_TRUE(InitPjlCmdWithBufferSize(u"doc", nullptr, nullptr, 16));
  const std::string a(10, 'a'), b(10, 'b');
  ASSERT_TRUE(AppendPjlBytes({reinterpret_cast<const BYTE*>(a.data()), a.size()}));
  FlushPjlCmd();
  EXPECT_EQ(CurrentPjlRecord()->spool_used, 10u) << "unsent bytes stay";
  ASSERT_TRUE(AppendPjlBytes({reinterpret_cast<const BYTE*>(b.data()), b.size()}));
  EXPECT_EQ(CurrentPjlRecord()->spool_used, 10u);
  EXPECT_EQ(std::memcmp(CurrentPjlRecord()->spool_data, b.data(), b.size()), 0) << "the new block took their place";
}

TEST_F(PjlStreamTest, WithoutARecordEveryOperationRefuses) {
  Page page = FaxPage();
  EXPECT_FALSE(SetPjlCmd(&page.info, &page.header, FALSE));
  EXPECT_FALSE(SetPjlCmdEnd());
  EXPECT_FALSE(SetPjlCmdHeader(10));
  EXPECT_FALSE(SetPjlFaxCmd(reinterpret_cast<const BYTE*>("x"), 1));
  ClearPjlCmd();
  FlushPjlCmd();
  EXPECT_EQ(spool_.calls, 0);
}

TEST_F(PjlStreamTest, EndOfJobIsTheEojLineAndTheExitSequence) {
  ASSERT_TRUE(InitPjlCmdWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 20));
  ASSERT_TRUE(SetPjlCmdEnd());
  FlushPjlCmd();
  EXPECT_EQ(spool_.bytes, "@PJL EOJ\r\n\x1b%-12345X");
}

TEST(CalcPri, CountsWhatTheFormatYields) {
  EXPECT_EQ(CalcPri(u""), 0);
  EXPECT_EQ(CalcPri(u"@PJL SET COPIES = %d\r\n", 12), 22);
  EXPECT_EQ(CalcPri(u"%08d|%-5s|%c|%x|%X", 7, u"ab", u'z', 255, 255), 8 + 1 + 5 + 1 + 1 + 1 + 2 + 1 + 2);
  EXPECT_EQ(CalcPri(u"%5.2f%%", 3.14159), 6);
  EXPECT_EQ(CalcPri(u"%*d", 6, 42), 6);
}

}  // namespace
}  // namespace brimlet
