#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "brimlet/fax_block.h"
#include "own_module.h"
#include "page_encoder.h"
#include "page_exchange.h"
#include "page_record_builder.h"
#include "pjl_stream_fixture.h"
#include "pjldump/page_image.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"

namespace brimlet {
namespace {

using testing::AsymmetricBitmap;
using testing::Bitmap;
using testing::PageRecordBuilder;
using testing::PjlStreamTest;
using testing::SplitLines;
using testing::SpoolCapture;

Bitmap FromDecoded(const pjldump::Bitmap& decoded) {
  Bitmap page = testing::BlankBitmap(static_cast<int>(decoded.width_px), static_cast<int>(decoded.height_px));
  for (std::uint32_t y = 0; y < decoded.height_px; ++y) {
    for (std::uint32_t x = 0; x < decoded.width_px; ++x) page.Set(x, y, decoded.IsBlack(x, y));
  }
  return page;
}

long LinesEqualTo(const pjldump::ParsedJob& job, std::string_view text) {
  const auto lines = job.Lines();
  return std::count_if(lines.begin(), lines.end(), [&](const pjldump::PjlLine& line) { return line.text == text; });
}

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

class PageExchangeTest : public PjlStreamTest {
 protected:
  void Open(DWORD spool_size = 1 << 24) {
    ASSERT_TRUE(InitializeImageWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, spool_size));
  }
  DWORD Send(std::vector<BYTE> record) { return XChgImage(record.data(), static_cast<DWORD>(record.size())); }

  pjldump::ParsedJob Parse() {
    auto parsed = pjldump::ParseJobStream(Bytes(spool_.bytes));
    EXPECT_TRUE(parsed.ok()) << pjldump::DescribeParseError(parsed.error);
    return parsed.ok() ? *parsed.value : pjldump::ParsedJob{};
  }
  std::vector<Bitmap> DecodedPages(const pjldump::ParsedJob& job) {
    std::vector<Bitmap> pages;
    for (const auto& block : job.Pages()) {
      auto decoded = pjldump::DecodePageBlock(block);
      EXPECT_TRUE(decoded.ok()) << decoded.error;
      if (decoded.ok()) {
        for (const auto& page : *decoded.value) pages.push_back(FromDecoded(page));
      }
    }
    return pages;
  }
  // What is left in the account's private temporary folder.
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    auto folder = root_.path() / "users" / platform::Utf16ToUtf8(platform::CurrentAccountName()) / "temp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    if (ec) ADD_FAILURE() << "no temporary folder at " << folder;
    return names;
  }
};

TEST_F(PageExchangeTest, TwoFaxSheetsBecomeOneStreamWhosePagesDecodeToTheInput) {
  const Bitmap first = AsymmetricBitmap(1728, 240);
  const Bitmap second = AsymmetricBitmap(1729, 97);  // not a multiple of 32: rows are repacked
  Open();
  const DWORD first_result = Send(PageRecordBuilder(first).Build());
  EXPECT_GT(first_result, 1u) << "the first page answers its encoded size";
  EXPECT_EQ(Send(PageRecordBuilder(second).Build()), static_cast<DWORD>(TRUE));
  WCHAR digest[65] = {};
  ASSERT_TRUE(TerminateImage(digest));

  auto job = Parse();
  ASSERT_EQ(job.Pages().size(), 2u);
  EXPECT_EQ(job.Pages()[0].kind, pjldump::PageKind::kTifData);
  EXPECT_EQ(job.Pages()[0].data.size(), first_result);
  EXPECT_EQ(DecodedPages(job), (std::vector<Bitmap>{first, second}));

  const auto lines = job.Lines();
  EXPECT_EQ(LinesEqualTo(job, "@PJL ENTER LANGUAGE = GDIF"), 1) << "one header block";
  EXPECT_EQ(pjldump::FindSetValues(job, "GDILENGTH").size(), 2u);
  EXPECT_EQ(pjldump::FindSetValues(job, "IMAGEFORMAT"), std::vector<std::string>{"MMR"})
      << "the writer's coding 0 still says MMR";
  // The DIGEST line stands once, right before the first page's GDILENGTH.
  auto digest_values = pjldump::FindSetValues(job, "DIGEST");
  EXPECT_EQ(digest_values.size(), 1u);
  for (const auto& line : lines) {
    EXPECT_TRUE(line.text.starts_with("@PJL ") || line.text.starts_with("\x1b%-12345X@PJL ")) << line.text;
  }
  EXPECT_EQ(spool_.bytes.substr(spool_.bytes.size() - 19), std::string("@PJL EOJ\r\n\x1b%-12345X"));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PageExchangeTest, TurnsSheetsByPaperAndFinisher) {
  struct Case {
    const char* name;
    SHORT rotate, paper;
    bool right;
  };
  const Case cases[] = {{"A5 by paper turns right", 1, 1, true},
                        {"A4 by paper turns left", 1, 0, false},
                        {"HALFLETTER by paper turns right", 1, 12, true},
                        {"finisher left", 2, 1, false},
                        {"finisher right", 3, 0, true}};
  const Bitmap page = AsymmetricBitmap(160, 96);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spool_ = {};
    Open();
    Send(PageRecordBuilder(page).Rotate(c.rotate).Paper(c.paper).Build());
    TerminateImage(nullptr);
    auto job = Parse();
    const Bitmap expected = c.right ? testing::TurnedRight(page) : testing::TurnedLeft(page);
    EXPECT_EQ(DecodedPages(job), std::vector<Bitmap>{expected});
    EXPECT_EQ(pjldump::FindSetValue(job, "PAPERWIDTH"), "96") << "width and height exchanged before the lines";
    EXPECT_EQ(pjldump::FindSetValue(job, "PAPERLENGTH"), "160");
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(PageExchangeTest, PrinterPagesGoAsRawMmr) {
  const Bitmap page = AsymmetricBitmap(640, 123);
  Open();
  Send(PageRecordBuilder(page).DevId(PI_DEVID_PRI).Build());
  Send(PageRecordBuilder(page).DevId(PI_DEVID_PRI).Build());
  TerminateImage(nullptr);
  auto job = Parse();
  ASSERT_EQ(job.Pages().size(), 2u);
  EXPECT_EQ(job.Pages()[0].kind, pjldump::PageKind::kPicData);
  EXPECT_EQ(DecodedPages(job), (std::vector<Bitmap>{page, page}));
  EXPECT_EQ(LinesEqualTo(job, "@PJL ENTER LANGUAGE = GDIP"), 1);
  EXPECT_TRUE(pjldump::FindSetValues(job, "DIGEST").empty()) << "only fax jobs carry a digest";
  EXPECT_TRUE(pjldump::FindSetValues(job, "FAXSERVERID").empty());
  const auto pages = job.Pages();
  const auto& data = pages[0].data;
  ASSERT_GE(data.size(), 4u);
  // T.6 ends with EOFB (000000000001 000000000001) and then zero bits up to the byte boundary.
  std::uint32_t tail = 0;
  for (std::size_t i = data.size() - 4; i < data.size(); ++i) tail = (tail << 8) | data[i];
  bool eofb = false;
  for (int pad = 0; pad < 8 && !eofb; ++pad) {
    eofb = ((tail >> pad) & 0xFFFFFF) == 0x001001 && (tail & ((1u << pad) - 1)) == 0;
  }
  EXPECT_TRUE(eofb) << std::hex << tail;
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PageExchangeTest, TiffFileOutputSendsOneMultiPageTiffAtTheEnd) {
  const Bitmap a = AsymmetricBitmap(256, 64), b = AsymmetricBitmap(320, 80), c = testing::TurnedRight(a);
  Open();
  EXPECT_EQ(Send(PageRecordBuilder(a).DevId(PI_DEVID_TIF).Build()), 0u) << "pages are only stored";
  EXPECT_EQ(Send(PageRecordBuilder(b).DevId(PI_DEVID_TIF).Build()), 0u);
  EXPECT_EQ(Send(PageRecordBuilder(c).DevId(PI_DEVID_TIF).Build()), 0u);
  EXPECT_EQ(spool_.calls, 0);
  ASSERT_TRUE(TerminateImage(nullptr));

  const std::string tail = "@PJL EOJ\r\n\x1b%-12345X";
  ASSERT_GT(spool_.bytes.size(), tail.size());
  EXPECT_TRUE(spool_.bytes.starts_with("II*") || spool_.bytes.starts_with("MM"));
  EXPECT_TRUE(spool_.bytes.ends_with(tail)) << "nothing but the end of the job goes through the stream";
  auto pages = pjldump::DecodeTiffPages(Bytes(spool_.bytes.substr(0, spool_.bytes.size() - tail.size())));
  ASSERT_TRUE(pages.ok()) << pages.error;
  std::vector<Bitmap> decoded;
  for (const auto& page : *pages.value) decoded.push_back(FromDecoded(page));
  EXPECT_EQ(decoded, (std::vector<Bitmap>{a, b, c}));
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PageExchangeTest, RefusesRecordsWhoseLengthsDoNotAgree) {
  const Bitmap page = AsymmetricBitmap(64, 8);
  const std::vector<BYTE> good = PageRecordBuilder(page).Build();
  struct Case {
    const char* name;
    std::function<void(std::vector<BYTE>&)> spoil;
  };
  const std::vector<Case> cases = {
      {"shorter than the prefix", [](std::vector<BYTE>& r) { r.resize(701); }},
      {"one row byte missing", [](std::vector<BYTE>& r) { r.pop_back(); }},
      {"one row byte too many", [](std::vector<BYTE>& r) { r.push_back(0xFF); }},
      {"Length below 62", [](std::vector<BYTE>& r) { DWORD v = 61; std::memcpy(&r[128], &v, 4); }},
      {"Length disagrees with the rows", [](std::vector<BYTE>& r) { DWORD v = 62 + 8; std::memcpy(&r[128], &v, 4); }},
      {"height larger than the rows", [](std::vector<BYTE>& r) { SHORT v = 9; std::memcpy(&r[128 + 8], &v, 2); }},
      {"zero width", [](std::vector<BYTE>& r) { SHORT v = 0; std::memcpy(&r[128 + 6], &v, 2); }},
      {"negative height", [](std::vector<BYTE>& r) { SHORT v = -8; std::memcpy(&r[128 + 8], &v, 2); }},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> record = good;
    c.spoil(record);
    SetLastError(0);
    EXPECT_EQ(XChgImage(record.data(), static_cast<DWORD>(record.size())), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(spool_.calls, 0) << "nothing written";
  EXPECT_EQ(XChgImage(nullptr, 800), 0u);
  TerminateImage(nullptr);
  EXPECT_EQ(spool_.bytes, "@PJL EOJ\r\n\x1b%-12345X") << "a job without pages is only its end";
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "users")) << "refused records make no files at all";

  SetLastError(0);
  std::vector<BYTE> record = good;
  EXPECT_EQ(XChgImage(record.data(), static_cast<DWORD>(record.size())), 0u) << "no job is open";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(TerminateImage(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// An encoder whose every step but one is Jaskel's.
struct BrokenEncoder {
  static BOOL FailOut(JaskelTiffContext*, const BYTE*, LONG) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  static BOOL FailRotation(JaskelRotateState*, BYTE*, LONG) {
    SetLastError(ERROR_READ_FAULT);
    return FALSE;
  }
  static BOOL FailFree(JaskelMmrContext* context) {
    testing::JaskelEncoder().mmr_free(context);
    return FALSE;
  }
};

TEST_F(PageExchangeTest, AnEncoderFailureDropsThePageWholeAndTheJobGoesOn) {
  PageEncoder failing_tiff = testing::JaskelEncoder();
  failing_tiff.tiff_out = BrokenEncoder::FailOut;
  PageEncoder failing_mmr = testing::JaskelEncoder();
  failing_mmr.mmr_free = BrokenEncoder::FailFree;
  const Bitmap page = AsymmetricBitmap(96, 40);

  for (const auto* encoder : {&failing_tiff, &failing_mmr}) {
    spool_ = {};
    const LONG dev_id = encoder == &failing_tiff ? PI_DEVID_FAX : PI_DEVID_PRI;
    SCOPED_TRACE(dev_id);
    Open();
    testing::SetEncoderForTesting(encoder);
    EXPECT_EQ(Send(PageRecordBuilder(page).DevId(dev_id).Rotate(1).Build()), 0u);
    EXPECT_EQ(Send(PageRecordBuilder(page).DevId(dev_id).Build()), 0u);
    EXPECT_TRUE(TempFiles().empty()) << "a failed page leaves no file behind";
    testing::SetEncoderForTesting(nullptr);
    EXPECT_NE(Send(PageRecordBuilder(page).DevId(dev_id).Build()), 0u) << "the next page goes through";
    ASSERT_TRUE(TerminateImage(nullptr));
    auto job = Parse();
    EXPECT_EQ(DecodedPages(job), std::vector<Bitmap>{page}) << "only the good page is in the stream";
  }
}

TEST_F(PageExchangeTest, AFailedTiffFilePageLeavesTheJobsFileAsItWas) {
  PageEncoder failing = testing::JaskelEncoder();
  failing.tiff_out = BrokenEncoder::FailOut;
  PageEncoder failing_turn = testing::JaskelEncoder();
  failing_turn.rotate_left = BrokenEncoder::FailRotation;
  const Bitmap a = AsymmetricBitmap(256, 64), b = AsymmetricBitmap(320, 80);
  Open();
  testing::SetEncoderForTesting(&failing);
  EXPECT_EQ(Send(PageRecordBuilder(a).DevId(PI_DEVID_TIF).Build()), 0u) << "a failed first page";
  testing::SetEncoderForTesting(nullptr);
  Send(PageRecordBuilder(a).DevId(PI_DEVID_TIF).Build());
  testing::SetEncoderForTesting(&failing_turn);
  Send(PageRecordBuilder(b).DevId(PI_DEVID_TIF).Rotate(2).Build());  // fails after its TIFF page was begun
  testing::SetEncoderForTesting(nullptr);
  Send(PageRecordBuilder(b).DevId(PI_DEVID_TIF).Build());
  ASSERT_TRUE(TerminateImage(nullptr));
  const std::string tail = "@PJL EOJ\r\n\x1b%-12345X";
  auto pages = pjldump::DecodeTiffPages(Bytes(spool_.bytes.substr(0, spool_.bytes.size() - tail.size())));
  ASSERT_TRUE(pages.ok()) << pages.error;
  std::vector<Bitmap> decoded;
  for (const auto& page : *pages.value) decoded.push_back(FromDecoded(page));
  EXPECT_EQ(decoded, (std::vector<Bitmap>{a, b})) << "only the good pages, whole";
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PageExchangeTest, AFailedTurnDropsThePage) {
  PageEncoder failing_turn = testing::JaskelEncoder();
  failing_turn.rotate_right = BrokenEncoder::FailRotation;
  const Bitmap page = AsymmetricBitmap(96, 40);
  Open();
  testing::SetEncoderForTesting(&failing_turn);
  EXPECT_EQ(Send(PageRecordBuilder(page).Rotate(3).Build()), 0u);
  testing::SetEncoderForTesting(nullptr);
  const DWORD size = Send(PageRecordBuilder(page).Build());
  EXPECT_GT(size, 1u) << "the first page in the stream answers its size, though a sheet was dropped before it";
  TerminateImage(nullptr);
  auto job = Parse();
  EXPECT_EQ(DecodedPages(job), std::vector<Bitmap>{page});
  EXPECT_EQ(job.Pages()[0].data.size(), size);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(PageExchangeTest, ASecondInitializeKeepsTheOpenJob) {
  const Bitmap page = AsymmetricBitmap(64, 16);
  Open();
  Send(PageRecordBuilder(page).Build());
  ASSERT_TRUE(InitializeImage(u"other", nullptr, nullptr));
  Send(PageRecordBuilder(page).Build());
  TerminateImage(nullptr);
  auto job = Parse();
  EXPECT_EQ(job.Pages().size(), 2u) << "the callback of the first call stays";
  EXPECT_EQ(LinesEqualTo(job, "@PJL ENTER LANGUAGE = GDIF"), 1);
  EXPECT_EQ(pjldump::FindSetValues(job, "DIGEST").size(), 1u);
}

// The send dialog's block, built through its exports, stored by the driver and
// read back from the job stream: dial letters, a company with a comma and a
// multi-line comment arrive as the device reads them.
TEST_F(PageExchangeTest, TheSendDialogsBlockReachesTheDeviceAsTyped) {
  __TAG_ADDRESSTABLE typed[2] = {};
  std::u16string_view(u"0123/P456").copy(typed[0].Address, 50);
  std::u16string_view(u"Smith, Jones & Co").copy(typed[0].Company, 50);
  std::u16string_view(u"Ann").copy(typed[0].Name, 30);
  std::u16string_view(u"0789/T/D1").copy(typed[1].Address, 50);
  auto block = [&](FaxPool* pool) {
    DWORD total = SetPjlCmdFAX(pool, 0, 0, TRUE, 3, u"Hello", u"first line\r\nsecond line");
    LONG index = 0;
    return total + SetPjlCmdFAXParam(pool, FAXPARAM_FAX, typed, 2, &index, FAXPARAM_FIRST_CALL | FAXPARAM_LAST_CALL,
                                     TRUE);
  };
  FaxPool pool{};
  ASSERT_TRUE(CreatePjlCmdFAXBuffer(&pool, block(&pool)));
  block(&pool);

  Open();
  ASSERT_TRUE(SetPjlFaxCmd(pool.lpData, pool.used));
  FreePjlCmdFAXBuffer(&pool);
  Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Build());
  TerminateImage(nullptr);
  auto job = Parse();
  EXPECT_EQ(pjldump::FindSetValues(job, "FAXNUMBER"),
            std::vector<std::string>{"0123/P456:Smith  Jones & Co/Ann,0789/T/D1"});
  EXPECT_EQ(pjldump::FindSetValues(job, "COVERCOMMENT"), std::vector<std::string>{"first line second line"});
}

class DigestTest : public PageExchangeTest {
 protected:
  // Puts the library "into" a folder of the test's own, optionally beside the test codec.
  void PlaceLibrary(bool with_codec, const char* codec = BRIMLET_TEST_CODEC) {
    auto folder = root_.path() / "lib";
    std::filesystem::create_directories(folder);
    if (with_codec) std::filesystem::copy_file(codec, folder / "Fennor.so");
    testing::SetOwnModulePathForTesting(platform::FromPath(folder / "Brimlet.so"));
  }
  ~DigestTest() override { testing::SetOwnModulePathForTesting({}); }
};

TEST_F(DigestTest, TheDigestLineAndTheReturnedDigestAgree) {
  PlaceLibrary(true);
  const Bitmap page = AsymmetricBitmap(64, 16);
  Open();
  const DWORD size = Send(PageRecordBuilder(page).Password(u"secret").Build());
  Send(PageRecordBuilder(page).Build());
  WCHAR digest[65] = {};
  ASSERT_TRUE(TerminateImage(digest));
  const std::string expected = "d:secret:" + std::to_string(size);
  EXPECT_EQ(platform::Utf16ToUtf8(digest), expected);
  auto job = Parse();
  EXPECT_EQ(pjldump::FindSetValues(job, "DIGEST"), std::vector<std::string>{expected});
}

TEST_F(DigestTest, TheJobsDigestIsMadeOnceForTheLineAndTheReturn) {
  PlaceLibrary(true);
  const std::filesystem::path calls = root_.path() / "codec-calls.txt";
  const auto made = [&] {
    std::ifstream file(calls);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  ::setenv("FAKE_CODEC_CALL_LOG", calls.c_str(), 1);
  const Bitmap page = AsymmetricBitmap(64, 16);
  Open();
  const DWORD size = Send(PageRecordBuilder(page).Password(u"secret").Build());
  WCHAR digest[65] = {};
  const BOOL terminated = TerminateImage(digest);
  ::unsetenv("FAKE_CODEC_CALL_LOG");
  ASSERT_TRUE(terminated);
  EXPECT_EQ(platform::Utf16ToUtf8(digest), "d:secret:" + std::to_string(size));
  EXPECT_EQ(made(), "digest\n") << "the derivation is slow on purpose: once a job";

  // The next job, with another password, makes its own.
  ::setenv("FAKE_CODEC_CALL_LOG", calls.c_str(), 1);
  Open();
  const DWORD next_size = Send(PageRecordBuilder(page).Password(u"other").Build());
  const BOOL next_terminated = TerminateImage(digest);
  ::unsetenv("FAKE_CODEC_CALL_LOG");
  ASSERT_TRUE(next_terminated);
  EXPECT_EQ(platform::Utf16ToUtf8(digest), "d:other:" + std::to_string(next_size));
  EXPECT_EQ(made(), "digest\ndigest\n");
}

TEST_F(DigestTest, ADigestThatFillsItsBufferIsTheSameInTheLineAndTheReturn) {
  PlaceLibrary(true, BRIMLET_TEST_CODEC_64);
  Open();
  const DWORD size = Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Password(u"secret").Build());
  WCHAR digest[65];
  std::fill(std::begin(digest), std::end(digest), u'k');
  ASSERT_TRUE(TerminateImage(digest));
  std::string expected = "d:secret:" + std::to_string(size);
  expected.resize(64, '.');
  EXPECT_EQ(platform::Utf16ToUtf8(platform::WideView(digest)), expected);
  EXPECT_EQ(pjldump::FindSetValues(Parse(), "DIGEST"), std::vector<std::string>{expected});
}

// Both forms copy at most `size` characters and always put a terminator behind them.
TEST_F(DigestTest, TheDigestIsCutToTheSizeAndTerminated) {
  PlaceLibrary(true, BRIMLET_TEST_CODEC_64);
  std::string full = "d::100";
  full.resize(64, '.');
  static constexpr DWORD kSizes[] = {64, 63, 10, 1, 0};
  for (DWORD size : kSizes) {
    SCOPED_TRACE(size);
    char ansi[72];
    std::fill(std::begin(ansi), std::end(ansi), 'k');
    ansi[71] = '\0';
    ASSERT_TRUE(GetDigestA2(ansi, size, 100));
    EXPECT_EQ(std::string(ansi), full.substr(0, size));
    WCHAR wide[72];
    std::fill(std::begin(wide), std::end(wide), u'k');
    wide[71] = u'\0';
    ASSERT_TRUE(GetDigest2(wide, size, 100));
    EXPECT_EQ(platform::Utf16ToUtf8(platform::WideView(wide)), full.substr(0, size));
  }
}

TEST_F(DigestTest, TheRealCodecGivesAKeyedHexDigest) {
  PlaceLibrary(true, BRIMLET_REAL_CODEC);
  const Bitmap page = AsymmetricBitmap(64, 16);
  Open();
  Send(PageRecordBuilder(page).Password(u"secret").Build());
  WCHAR digest[65] = {};
  ASSERT_TRUE(TerminateImage(digest));
  const std::string text = platform::Utf16ToUtf8(digest);
  EXPECT_EQ(text.size(), 63u);
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  EXPECT_EQ(pjldump::FindSetValues(Parse(), "DIGEST"), std::vector<std::string>{text});
}

TEST_F(DigestTest, ADroppedFirstSheetLeavesTheDigestToTheFirstPageSent) {
  PlaceLibrary(true);
  PageEncoder failing = testing::JaskelEncoder();
  failing.tiff_out = BrokenEncoder::FailOut;
  const Bitmap page = AsymmetricBitmap(64, 16);
  Open();
  testing::SetEncoderForTesting(&failing);
  Send(PageRecordBuilder(page).Password(u"pw").Build());
  testing::SetEncoderForTesting(nullptr);
  const DWORD size = Send(PageRecordBuilder(page).Password(u"pw").Build());
  WCHAR digest[65] = {};
  ASSERT_TRUE(TerminateImage(digest));
  const std::string expected = "d:pw:" + std::to_string(size);
  EXPECT_EQ(platform::Utf16ToUtf8(digest), expected);
  EXPECT_EQ(pjldump::FindSetValues(Parse(), "DIGEST"), std::vector<std::string>{expected});
}

TEST_F(DigestTest, WithoutTheCodecTheLineIsEmptyAndNoDigestComesBack) {
  PlaceLibrary(false);
  Open();
  Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Password(u"secret").Build());
  WCHAR digest[65] = {u'x'};
  ASSERT_TRUE(TerminateImage(digest));
  EXPECT_EQ(digest[0], u'\0');
  auto job = Parse();
  auto lines = SplitLines(spool_.bytes);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "@PJL SET DIGEST="), lines.end());
  char ansi[65] = {};
  EXPECT_FALSE(GetDigestA2(ansi, 64, 100)) << "a missing codec is a failure";
}

TEST(GetDigest2, ShortLengthsLeaveTheBufferAlone) {
  WCHAR digest[65] = {u'k', 0};
  EXPECT_FALSE(GetDigest2(digest, 64, 1));
  EXPECT_EQ(digest[0], u'k');
}

}  // namespace
}  // namespace brimlet

namespace brimlet {
namespace {

// A spool callback whose printer write fails: it takes the bytes and drops them,
// as the renderer's callback does when WritePrinter fails (the renderer then
// fails the job itself).
struct FailingSpool {
  int calls = 0;
  static void Callback(HANDLE device, LPVOID, DWORD) {
    static_cast<FailingSpool*>(device)->calls += 1;
    SetLastError(ERROR_WRITE_FAULT);
  }
};

TEST_F(PageExchangeTest, AFailingSpoolCallbackNeitherStopsNorRepeatsTheStream) {
  FailingSpool failing;
  ASSERT_TRUE(InitializeImageWithBufferSize(u"doc", FailingSpool::Callback, &failing, 1 << 24));
  Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Build());
  EXPECT_EQ(failing.calls, 1) << "one flush a page";
  Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Build());
  EXPECT_EQ(failing.calls, 2) << "bytes the callback took are not sent again";
  EXPECT_TRUE(TerminateImage(nullptr));
  EXPECT_EQ(failing.calls, 3);
  EXPECT_TRUE(TempFiles().empty());

  // The process-wide job state is free for the next job.
  Open();
  Send(PageRecordBuilder(AsymmetricBitmap(64, 16)).Build());
  TerminateImage(nullptr);
  auto job = Parse();
  EXPECT_EQ(job.Pages().size(), 1u);
  EXPECT_EQ(LinesEqualTo(job, "@PJL ENTER LANGUAGE = GDIF"), 1);
}

}  // namespace
}  // namespace brimlet
