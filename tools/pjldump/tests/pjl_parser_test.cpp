#include "pjldump/pjl_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "job_stream_builder.h"

namespace pjldump {
namespace {

using testing::Bytes;
using testing::JobStreamBuilder;
using testing::kUel;
using testing::MakeSampleJob;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string_view TextAt(const Bytes& stream, std::size_t offset, std::size_t size) {
  return {reinterpret_cast<const char*>(stream.data()) + offset, size};
}

TEST(PjlParser, ReadsLinesAndPagesInStreamOrder) {
  const auto sample = MakeSampleJob();
  auto parsed = ParseJobStream(sample.stream);
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  const ParsedJob& job = *parsed.value;

  // Items: header lines, GDILENGTH, TIFDATA, three settings, GDILENGTH, PICDATA, EOJ.
  ASSERT_EQ(job.items.size(), sample.lines.size() + 2);
  const std::size_t tif_index = 10, pic_index = 15;
  ASSERT_TRUE(std::holds_alternative<PageBlock>(job.items[tif_index]));
  ASSERT_TRUE(std::holds_alternative<PageBlock>(job.items[pic_index]));

  const auto lines = job.Lines();
  ASSERT_EQ(lines.size(), sample.lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(sample.lines[i]);
    EXPECT_EQ(lines[i].text, sample.lines[i]) << "blanks inside a line are kept";
    EXPECT_EQ(TextAt(sample.stream, lines[i].offset, lines[i].text.size() + 2), sample.lines[i] + "\r\n");
  }

  const auto pages = job.Pages();
  ASSERT_EQ(pages.size(), 2u);
  struct Expected {
    PageKind kind;
    const Bytes& data;
    std::uint32_t width, height, dpi;
  };
  const Expected expected[] = {
      {PageKind::kTifData, sample.tif_bytes, 203, 97, 200},
      {PageKind::kPicData, sample.mmr_bytes, 130, 61, 400},
  };
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i].kind, expected[i].kind);
    EXPECT_EQ(Bytes(pages[i].data.begin(), pages[i].data.end()), expected[i].data);
    EXPECT_EQ(pages[i].data.data(), sample.stream.data() + pages[i].data_offset) << "a view into the stream";
    EXPECT_EQ(TextAt(sample.stream, pages[i].data_offset - 8, 8), i == 0 ? "TIFDATA[" : "PICDATA[");
    EXPECT_EQ(pages[i].settings.width_px, expected[i].width);
    EXPECT_EQ(pages[i].settings.height_px, expected[i].height);
    EXPECT_EQ(pages[i].settings.resolution_dpi, expected[i].dpi);
  }
}

TEST(PjlParser, TakesPageDataByItsLengthWhateverItHolds) {
  // Data that looks like the end of the block, further lines, a marker and the end of the job.
  const std::string tricky = std::string("]\r\n@PJL EOJ\r\n") + std::string(kUel) + "TIFDATA[\r\nII*" +
                             std::string(1, '\0') + "]\r\n@PJL SET GDILENGTH = 1\r\n";
  const Bytes data = ToBytes(tricky);
  JobStreamBuilder builder;
  builder.Begin().Page("PICDATA[", data).Line("@PJL SET AFTER = 1").Page("TIFDATA[", {}).End();

  auto parsed = ParseJobStream(builder.bytes());
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  const auto pages = parsed.value->Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Bytes(pages[0].data.begin(), pages[0].data.end()), data);
  EXPECT_TRUE(pages[1].data.empty()) << "GDILENGTH = 0 is an empty block";
  EXPECT_EQ(FindSetValue(*parsed.value, "AFTER"), "1");
}

TEST(PjlParser, ReadsARawTiffBodyUpToTheEndOfJob) {
  // The body holds "@PJL EOJ\r\n" + UEL itself: only the one that ends the stream counts.
  const Bytes body = ToBytes(std::string("II*\0", 4) + "@PJL EOJ\r\n" + std::string(kUel) + "rest of the file");
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF").Line("@PJL SET RESOLUTION = 300").Raw(body).End();

  auto parsed = ParseJobStream(builder.bytes());
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  const auto& items = parsed.value->items;
  ASSERT_EQ(items.size(), 5u);
  const auto& page = std::get<PageBlock>(items[3]);
  EXPECT_EQ(page.kind, PageKind::kRawTiff);
  EXPECT_EQ(Bytes(page.data.begin(), page.data.end()), body);
  EXPECT_EQ(page.settings.resolution_dpi, 300u);
  EXPECT_EQ(std::get<PjlLine>(items[4]).text, "@PJL EOJ");
  EXPECT_EQ(std::get<PjlLine>(items[4]).offset, builder.size() - kUel.size() - 10);

  // Big-endian signature too.
  JobStreamBuilder big;
  big.Begin().Raw(std::string_view("MM\0*\0\0\0\x08", 8)).End();
  auto parsed_big = ParseJobStream(big.bytes());
  ASSERT_TRUE(parsed_big.ok()) << DescribeParseError(parsed_big.error);
  EXPECT_EQ(parsed_big.value->Pages().at(0).kind, PageKind::kRawTiff);
}

TEST(PjlParser, ReadsATiffFileJobThatStartsWithItsBody) {
  // A TIFF-file job sends its TIFF first; only the end of the job follows it.
  const Bytes body = ToBytes(std::string("II*\0\x08\0\0\0", 8) + "pages");
  Bytes stream = body;
  const Bytes tail = ToBytes(std::string("@PJL EOJ\r\n") + std::string(kUel));
  stream.insert(stream.end(), tail.begin(), tail.end());
  auto parsed = ParseJobStream(stream);
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  ASSERT_EQ(parsed.value->Pages().size(), 1u);
  EXPECT_EQ(parsed.value->Pages()[0].kind, PageKind::kRawTiff);
  EXPECT_EQ(Bytes(parsed.value->Pages()[0].data.begin(), parsed.value->Pages()[0].data.end()), body);
  EXPECT_FALSE(ParseJobStream(body).ok()) << "the end of the job must still close it";
}

// One malformed stream per framing fault, with where the fault must be reported.
struct MalformedCase {
  const char* name;
  std::string stream;
  ParseFault fault;
  std::size_t offset;
};

const std::string kStart = std::string(kUel) + "@PJL \r\n";  // 16 bytes
const std::string kEnd = "@PJL EOJ\r\n" + std::string(kUel);

const MalformedCase kMalformedCases[] = {
    {"no UEL", "@PJL \r\n" + kEnd, ParseFault::kMissingUel, 0},
    {"half a UEL", "\x1B%-123", ParseFault::kMissingUel, 0},
    {"empty stream", "", ParseFault::kMissingUel, 0},
    {"line not PJL", kStart + "HELLO\r\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"lowercase prefix", kStart + "@pjl SET A=1\r\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"prefix glued to a word", kStart + "@PJLSET A=1\r\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"short line", kStart + "@P\r\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"bare LF", kStart + "@PJL SET A=1\n" + kEnd, ParseFault::kLineWithoutCrLf, 28},
    {"empty line", kStart + "\r\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"LF alone", kStart + "\n" + kEnd, ParseFault::kLineNotPjl, 16},
    {"last line without CR LF", kStart + "@PJL EOJ", ParseFault::kLineWithoutCrLf, 16},
    {"line too long", kStart + "@PJL " + std::string(kMaxLineBytes, 'A') + "\r\n" + kEnd, ParseFault::kLineTooLong,
     16},
    {"GDILENGTH with letters", kStart + "@PJL SET GDILENGTH = 1a\r\nTIFDATA[x]\r\n" + kEnd,
     ParseFault::kBadGdiLength, 16},
    {"GDILENGTH negative", kStart + "@PJL SET GDILENGTH = -1\r\nTIFDATA[]\r\n" + kEnd, ParseFault::kBadGdiLength, 16},
    {"GDILENGTH signed", kStart + "@PJL SET GDILENGTH = +1\r\nTIFDATA[x]\r\n" + kEnd, ParseFault::kBadGdiLength, 16},
    {"GDILENGTH hex", kStart + "@PJL SET GDILENGTH = 0x1\r\nTIFDATA[x]\r\n" + kEnd, ParseFault::kBadGdiLength, 16},
    {"GDILENGTH empty", kStart + "@PJL SET GDILENGTH =\r\nTIFDATA[]\r\n" + kEnd, ParseFault::kBadGdiLength, 16},
    {"GDILENGTH then a line", kStart + "@PJL SET GDILENGTH = 1\r\n@PJL X\r\n" + kEnd, ParseFault::kMissingPageMarker,
     40},
    {"GDILENGTH then another marker", kStart + "@PJL SET GDILENGTH = 1\r\nJPGDATA[x]\r\n" + kEnd,
     ParseFault::kMissingPageMarker, 40},
    {"GDILENGTH at the end", kStart + "@PJL SET GDILENGTH = 1\r\n", ParseFault::kMissingPageMarker, 40},
    {"marker without GDILENGTH", kStart + "PICDATA[x]\r\n" + kEnd, ParseFault::kMarkerWithoutLength, 16},
    {"GDILENGTH past the end", kStart + "@PJL SET GDILENGTH = 100\r\nTIFDATA[abc]\r\n" + kEnd,
     ParseFault::kGdiLengthPastEnd, 16},
    {"GDILENGTH beyond 64 bits", kStart + "@PJL SET GDILENGTH = 99999999999999999999999\r\nTIFDATA[]\r\n" + kEnd,
     ParseFault::kGdiLengthPastEnd, 16},
    {"block one byte longer", kStart + "@PJL SET GDILENGTH = 3\r\nTIFDATA[abcd]\r\n" + kEnd,
     ParseFault::kPageNotClosed, 51},
    {"block closed by ]LF", kStart + "@PJL SET GDILENGTH = 3\r\nTIFDATA[abc]\n" + kEnd, ParseFault::kPageNotClosed,
     51},
    {"block not closed at the end", kStart + "@PJL SET GDILENGTH = 3\r\nTIFDATA[abc", ParseFault::kPageNotClosed, 51},
    {"no end of job", kStart + std::string(kUel), ParseFault::kMissingEndOfJob, 16},
    {"UEL after a page", kStart + "@PJL SET GDILENGTH = 1\r\nTIFDATA[x]\r\n" + std::string(kUel),
     ParseFault::kMissingEndOfJob, 52},
    {"EOJ without UEL", kStart + "@PJL EOJ\r\n", ParseFault::kMissingEndOfJob, 26},
    {"EOJ glued to a word", kStart + "@PJL EOJX\r\n" + std::string(kUel), ParseFault::kMissingEndOfJob, 27},
    {"stream stops after the first line", kStart, ParseFault::kMissingEndOfJob, 16},
    {"bytes after the end", kStart + kEnd + "\r\n", ParseFault::kBytesAfterEnd, 35},
    {"a second UEL after the end", kStart + kEnd + std::string(kUel), ParseFault::kBytesAfterEnd, 35},
    {"raw TIFF body without the end", kStart + std::string("II*\0abc", 7) + "@PJL EOJ\r\n",
     ParseFault::kMissingEndOfJob, 33},
};

TEST(PjlParser, ReportsEachFramingFaultWhereItIs) {
  for (const auto& c : kMalformedCases) {
    SCOPED_TRACE(c.name);
    // An exact-size heap copy, so that a read past the end is an ASan report.
    const Bytes stream = ToBytes(c.stream);
    auto parsed = ParseJobStream(stream);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error.fault, c.fault) << DescribeParseError(parsed.error);
    EXPECT_EQ(parsed.error.offset, c.offset) << DescribeParseError(parsed.error);
    EXPECT_TRUE(DescribeParseError(parsed.error).starts_with("offset " + std::to_string(c.offset) + ": "));
  }
}

TEST(PjlParser, AcceptsALineOfExactlyTheLimit) {
  const std::string longest = "@PJL " + std::string(kMaxLineBytes - 5, 'A');
  JobStreamBuilder builder;
  builder.Begin().Line(longest).End();
  auto parsed = ParseJobStream(builder.bytes());
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  EXPECT_EQ(parsed.value->Lines().at(1).text, longest);

  JobStreamBuilder over;
  over.Begin().Line(longest + "A").End();
  auto refused = ParseJobStream(over.bytes());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error.fault, ParseFault::kLineTooLong);
}

TEST(PjlParser, EveryTruncationOfAJobIsAFault) {
  const auto sample = MakeSampleJob();
  for (std::size_t size = 0; size < sample.stream.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(sample.stream.begin(), sample.stream.begin() + static_cast<std::ptrdiff_t>(size));
    auto parsed = ParseJobStream(cut);
    ASSERT_FALSE(parsed.ok());
    ASSERT_LE(parsed.error.offset, size);
  }
}

TEST(PjlParser, KeepsTheLastDecimalSettingInForce) {
  JobStreamBuilder builder;
  builder.Begin()
      .Line("@PJL SET PAPERWIDTH = 1728")
      .Line("@PJL SET PAPERLENGTH = 2339")
      .Page("PICDATA[", testing::Bytes{1})
      .Line("@PJL SET PAPERWIDTH = wide")           // not a number: no width in force
      .Line("@PJL SET PAPERLENGTH = 4294967296")    // past 32 bits: no length in force
      .Line("@PJL SET paperwidth = 100")            // another key: keys are case-sensitive
      .Page("PICDATA[", testing::Bytes{2})
      .End();
  auto parsed = ParseJobStream(builder.bytes());
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  const auto pages = parsed.value->Pages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].settings.width_px, 1728u);
  EXPECT_EQ(pages[0].settings.height_px, 2339u);
  EXPECT_EQ(pages[0].settings.resolution_dpi, std::nullopt);
  EXPECT_EQ(pages[1].settings.width_px, std::nullopt);
  EXPECT_EQ(pages[1].settings.height_px, std::nullopt);
}

TEST(PjlSetValue, ReadsSetLinesByKeyAsWritten) {
  struct Case {
    const char* line;
    const char* key;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {"@PJL SET FAXSERVERID=00000001", "FAXSERVERID", "00000001"},
      {"@PJL SET RESOLUTION  = 200", "RESOLUTION", "200"},
      {"@PJL\tSET\tFAXTXREPORT\t=\tON\t ", "FAXTXREPORT", "ON"},
      {"@PJL SET FAXSUBJECT = \"two  words\"  ", "FAXSUBJECT", "\"two  words\""},
      {"@PJL SET EMPTY =", "EMPTY", ""},
      {"@PJL SET A = b = c", "A", "b = c"},
      {"@PJL SET RESOLUTION = 200", "resolution", std::nullopt},
      {"@PJL SET PAPERWIDTH = 1728", "PAPER", std::nullopt},
      {"@PJL SET PAPER = 1", "PAPERWIDTH", std::nullopt},
      {"@PJL SETA = 1", "A", std::nullopt},
      {"@PJLSET A = 1", "A", std::nullopt},
      {"@PJL JOB NAME = \"doc\"", "NAME", std::nullopt},
      {"@PJL SET A", "A", std::nullopt},
      {"@PJL SET A = 1", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.key);
    EXPECT_EQ(SetLineValue(c.line, c.key), c.value);
  }
}

TEST(PjlSetValue, FindsTheValueInForceAndAllValues) {
  const auto sample = MakeSampleJob();
  auto parsed = ParseJobStream(sample.stream);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(FindSetValue(*parsed.value, "PAPERWIDTH"), "130");
  EXPECT_EQ(FindSetValues(*parsed.value, "PAPERWIDTH"), (std::vector<std::string>{"203", "130"}));
  EXPECT_EQ(FindSetValue(*parsed.value, "DIGEST"), "0a1b2c3d");
  EXPECT_EQ(FindSetValue(*parsed.value, "FAXRXREPORT"), std::nullopt);
  EXPECT_TRUE(FindSetValues(*parsed.value, "NAME").empty()) << "JOB NAME is not a SET line";
}

TEST(LineEscape, MakesEveryByteReadableAndUnambiguous) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  constexpr Case cases[] = {
      {"@PJL SET A = 1", "@PJL SET A = 1"},
      {"C:\\x1B", "C:\\\\x1B"},
      {"\x1B%-12345X", "\\x1B%-12345X"},
      {"\t\r\n", "\\t\\r\\n"},
      {std::string_view("a\0b", 3), "a\\x00b"},
      {"\x7F", "\\x7F"},
      {"\xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA0", "\xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xA0"},
      {"\xC2\x85", "\\xC2\\x85"},          // NEL, a C1 control
      {"\xC0\xAF", "\\xC0\\xAF"},          // overlong '/'
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"\xE6\x97", "\\xE6\\x97"},          // cut short
      {"\xC3(", "\\xC3("},
      {"\xFF", "\\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(EscapeLineText(c.bytes), c.shown);
  }
}

}  // namespace
}  // namespace pjldump
