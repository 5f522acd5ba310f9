// The MMR encoder: raw T.6 data that decodes to the page, ends with EOFB,
// carries no TIFF structure, and lands at the caller's position.
#include <gtest/gtest.h>

#include "bilevel_page.h"
#include "encode_page.h"
#include "jaskel/jaskel.h"
#include "platform/base/last_error.h"
#include "posix_file.h"
#include "temp_folder.h"
#include "tiff_readback.h"

namespace jaskel::testing {
namespace {

using platform::testing::TempFolder;

BilevelPage DecodeMmr(const TempFolder& folder, const std::vector<std::uint8_t>& coded, std::uint32_t width,
                      std::uint32_t height) {
  const auto path = folder.path() / "wrapped.tif";
  WriteFile(path, WrapMmrInTiff(coded, width, height));
  std::string error;
  auto pages = ReadTiffPages(path, &error);
  EXPECT_TRUE(pages) << error;
  if (!pages || pages->size() != 1) return BilevelPage(1, 1);
  return std::move(pages->front().pixels);
}

bool StartsLikeTiff(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return false;
  return (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42) || (bytes[0] == 'M' && bytes[1] == 'M');
}

struct PageCase {
  std::uint32_t width;
  std::uint32_t height;
  LONG rows_per_call;
};
constexpr PageCase kPages[] = {
    {1728, 150, 32}, {1729, 77, 1}, {33, 40, 40}, {7, 11, 3}, {4960, 16, 16}, {2, 1, 1},
};

TEST(MmrEncoder, RawDataDecodesToThePageAndEndsWithEofb) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TempFolder folder;
    PosixFile file(folder.path() / "page.mmr");
    const BilevelPage page = MakeTestPage(c.width, c.height, c.height);
    const EncodeResult result = EncodePage(Encoder::kMmr, file, page, {200, c.rows_per_call, {}});
    ASSERT_TRUE(result.ok()) << result.failed_step << " failed with " << result.error;

    const auto coded = file.Contents();
    EXPECT_FALSE(StartsLikeTiff(coded));
    EXPECT_TRUE(EndsWithEofb(coded));
    EXPECT_EQ(DecodeMmr(folder, coded, c.width, c.height).FirstDifference(page), "");
  }
}

TEST(MmrEncoder, WhitePageIsEofbAfterItsRows) {
  TempFolder folder;
  PosixFile file(folder.path() / "page.mmr");
  ASSERT_TRUE(EncodePage(Encoder::kMmr, file, BilevelPage(1728, 5), {200, 64, 0u}).ok());
  const auto coded = file.Contents();
  EXPECT_TRUE(EndsWithEofb(coded));
  // Five white rows are five V0 codes (a single 1 bit each), then EOFB right
  // behind them and 3 fill bits: libtiff's coder ends the strip with EOFB
  // itself (an appended mark would start at the next byte: F8 00 10 01).
  EXPECT_EQ(coded, (std::vector<std::uint8_t>{0xF8, 0x00, 0x80, 0x08}));
  EXPECT_EQ(DecodeMmr(folder, coded, 1728, 5).FirstDifference(BilevelPage(1728, 5)), "");
}

// The page goes where the caller's file stands (after its PJL header, after
// the previous page), one page after the other.
TEST(MmrEncoder, PagesLandAtTheCallersPositionOneAfterAnother) {
  TempFolder folder;
  PosixFile file(folder.path() / "job.bin");
  const std::vector<std::uint8_t> header = {'@', 'P', 'J', 'L', '\r', '\n'};
  file.Replace(header);
  const BilevelPage first = MakeTestPage(300, 50, 1);
  const BilevelPage second = MakeTestPage(301, 20, 2);
  ASSERT_TRUE(EncodePage(Encoder::kMmr, file, first).ok());
  const std::size_t first_end = file.Contents().size();
  ASSERT_TRUE(EncodePage(Encoder::kMmr, file, second).ok());

  const auto all = file.Contents();
  ASSERT_GT(first_end, header.size());
  EXPECT_TRUE(std::equal(header.begin(), header.end(), all.begin()));
  const std::vector<std::uint8_t> first_coded(all.begin() + static_cast<std::ptrdiff_t>(header.size()),
                                              all.begin() + static_cast<std::ptrdiff_t>(first_end));
  const std::vector<std::uint8_t> second_coded(all.begin() + static_cast<std::ptrdiff_t>(first_end), all.end());
  EXPECT_TRUE(EndsWithEofb(first_coded));
  EXPECT_TRUE(EndsWithEofb(second_coded));
  EXPECT_EQ(DecodeMmr(folder, first_coded, 300, 50).FirstDifference(first), "");
  EXPECT_EQ(DecodeMmr(folder, second_coded, 301, 20).FirstDifference(second), "");
}

// Until Free the page is only in memory: a page abandoned half way (or one
// that failed) has written nothing into the job.
TEST(MmrEncoder, NothingReachesTheFileBeforeFree) {
  TempFolder folder;
  PosixFile file(folder.path() / "page.mmr");
  const BilevelPage page = MakeTestPage(500, 40);
  JaskelMmrContext context{};
  ASSERT_TRUE(FaxEncodeInit(&context, 500, 40, 255, kJaskelCodingMmr, 200, PosixFile::Write, nullptr, nullptr,
                            file.handle()));
  ASSERT_TRUE(FaxEncodeOut(&context, page.row(0), 40));
  EXPECT_EQ(file.write_calls, 0u);
  ASSERT_TRUE(FaxEncodeFree(&context));
  EXPECT_GT(file.write_calls, 0u);
}

}  // namespace
}  // namespace jaskel::testing
