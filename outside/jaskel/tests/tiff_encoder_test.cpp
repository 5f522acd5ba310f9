// The TIFF encoder: pages read back by libtiff equal their input, pages
// appended to one file make one multi-page TIFF, and what is not a TIFF is
// not appended to.
#include <gtest/gtest.h>
#include <tiffio.h>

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

struct PageCase {
  std::uint32_t width;
  std::uint32_t height;
  LONG dpi;
  LONG rows_per_call;
};
constexpr PageCase kPages[] = {
    {1728, 120, 200, 64},  // a fax line, rows in blocks
    {1729, 97, 200, 1},    // one pixel past a 16-bit boundary, a row at a time
    {33, 50, 300, 7},      // one pixel past a byte, odd blocks
    {7, 9, 100, 9},        // narrower than a byte, in one call
    {4960, 24, 600, 5},    // A4 width at 600 dpi
    {1, 3, 72, 2},
};

TEST(TiffEncoder, PageReadsBackPixelForPixelWithTheFaxTags) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in calls of " +
                 std::to_string(c.rows_per_call));
    TempFolder folder;
    PosixFile file(folder.path() / "page.tif");
    const BilevelPage page = MakeTestPage(c.width, c.height, c.width);
    const EncodeResult result = EncodePage(Encoder::kTiff, file, page, {c.dpi, c.rows_per_call, {}});
    ASSERT_TRUE(result.ok()) << result.failed_step << " failed with " << result.error;

    std::string error;
    const auto pages = ReadTiffPages(file.path(), &error);
    ASSERT_TRUE(pages) << error;
    ASSERT_EQ(pages->size(), 1u);
    const TiffPage& read = pages->front();
    EXPECT_EQ(read.pixels.FirstDifference(page), "");
    EXPECT_EQ(read.compression, COMPRESSION_CCITTFAX4);
    EXPECT_EQ(read.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(read.fill_order, FILLORDER_MSB2LSB);
    EXPECT_EQ(read.bits_per_sample, 1);
    EXPECT_EQ(read.samples_per_pixel, 1);
    EXPECT_EQ(read.strips, 1u);
    EXPECT_EQ(read.rows_per_strip, c.height);
    EXPECT_EQ(read.resolution_unit, RESUNIT_INCH);
    EXPECT_FLOAT_EQ(read.x_resolution, static_cast<float>(c.dpi));
    EXPECT_FLOAT_EQ(read.y_resolution, static_cast<float>(c.dpi));
  }
}

// Black in the page rows (0) must be black in the TIFF: the raw decoded
// MinIsWhite samples of a black page are all 1, of a white page all 0.
TEST(TiffEncoder, BlackStaysBlack) {
  for (const bool black : {true, false}) {
    SCOPED_TRACE(black ? "black page" : "white page");
    TempFolder folder;
    PosixFile file(folder.path() / "page.tif");
    BilevelPage page(40, 6);
    if (black) page.FillRect(0, 0, 40, 6);
    ASSERT_TRUE(EncodePage(Encoder::kTiff, file, page).ok());

    TIFF* tiff = TIFFOpen(file.path().c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t photometric = 0;
    ASSERT_EQ(TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric), 1);
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    std::uint8_t scanline[5];
    for (std::uint32_t y = 0; y < 6; ++y) {
      ASSERT_EQ(TIFFReadScanline(tiff, scanline, y, 0), 1);
      for (std::uint8_t byte : scanline) EXPECT_EQ(byte, black ? 0xFF : 0x00) << "row " << y;
    }
    TIFFClose(tiff);
  }
}

TEST(TiffEncoder, RowsNotHandedInAreWhite) {
  constexpr std::uint32_t kSentCases[] = {0, 1, 17};
  for (const std::uint32_t sent : kSentCases) {
    SCOPED_TRACE("rows sent: " + std::to_string(sent));
    TempFolder folder;
    PosixFile file(folder.path() / "page.tif");
    const BilevelPage page = MakeTestPage(300, 40);
    ASSERT_TRUE(EncodePage(Encoder::kTiff, file, page, {200, 8, sent}).ok());

    BilevelPage expected(300, 40);
    for (std::uint32_t y = 0; y < sent; ++y) {
      for (std::uint32_t x = 0; x < 300; ++x) expected.SetBlack(x, y, page.IsBlack(x, y));
    }
    const auto pages = ReadTiffPages(file.path());
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(pages->front().pixels.FirstDifference(expected), "");
  }
}

TEST(TiffEncoder, PagesAppendedToOneFileMakeOneMultiPageTiff) {
  TempFolder folder;
  PosixFile file(folder.path() / "job.tif");
  const BilevelPage pages[] = {MakeTestPage(1728, 80, 1), MakeTestPage(1729, 61, 2), MakeTestPage(33, 45, 3)};
  constexpr LONG kDpi[] = {200, 300, 100};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const EncodeResult result = EncodePage(Encoder::kTiff, file, pages[i], {kDpi[i], 16, {}});
    ASSERT_TRUE(result.ok()) << result.failed_step << " failed with " << result.error;
  }

  std::string error;
  const auto read = ReadTiffPages(file.path(), &error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ((*read)[i].pixels.FirstDifference(pages[i]), "");
    EXPECT_FLOAT_EQ((*read)[i].x_resolution, static_cast<float>(kDpi[i]));
  }
}

// The caller's file position after a page is wherever libtiff left it; the
// next page must still find the header at the start.
TEST(TiffEncoder, AppendFindsTheHeaderWhereverTheFileIsPositioned) {
  TempFolder folder;
  PosixFile file(folder.path() / "job.tif");
  const BilevelPage first = MakeTestPage(100, 20, 1);
  const BilevelPage second = MakeTestPage(120, 30, 2);
  ASSERT_TRUE(EncodePage(Encoder::kTiff, file, first).ok());
  ASSERT_NE(PosixFile::Seek(file.handle(), 13, 0), 0xFFFFFFFFu);
  ASSERT_TRUE(EncodePage(Encoder::kTiff, file, second).ok());
  const auto read = ReadTiffPages(file.path());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[1].pixels.FirstDifference(second), "");
}

// A file that is not a TIFF is refused at Init and left as it was. A TIFF
// header whose directory chain leads nowhere is only found out when the page
// is linked in at Free; the header is left as it was, so the file says no
// more than before.
TEST(TiffEncoder, FileThatIsNotATiffIsNotAppendedTo) {
  struct FileCase {
    const char* name;
    std::vector<std::uint8_t> contents;
    const char* failed_step;
  };
  const FileCase kFiles[] = {
      {"shorter than a TIFF header", {'P', 'J', 'L'}, "Init"},
      {"no byte-order mark", std::vector<std::uint8_t>(64, '@'), "Init"},
      {"no 42", {'I', 'I', 41, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Init"},
      {"first directory past the end", {'I', 'I', 42, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Free"},
  };
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    PosixFile file(folder.path() / "other.bin");
    file.Replace(c.contents);
    const EncodeResult result = EncodePage(Encoder::kTiff, file, MakeTestPage(64, 8));
    EXPECT_EQ(result.failed_step, c.failed_step);
    EXPECT_EQ(result.error, ERROR_INVALID_DATA);
    const auto after = file.Contents();
    ASSERT_GE(after.size(), c.contents.size());
    EXPECT_TRUE(std::equal(c.contents.begin(), c.contents.end(), after.begin()));
  }
}

TEST(TiffEncoder, FailingReadOrSeekOfAnExistingFileFailsInit) {
  struct FaultCase {
    const char* name;
    bool fail_reads;
    bool fail_seeks;
  };
  constexpr FaultCase kFaults[] = {{"read", true, false}, {"seek", false, true}};
  for (const FaultCase& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    TempFolder folder;
    PosixFile file(folder.path() / "job.tif");
    ASSERT_TRUE(EncodePage(Encoder::kTiff, file, MakeTestPage(64, 10)).ok());
    const auto before = file.Contents();
    file.fail_reads = fault.fail_reads;
    file.fail_seeks = fault.fail_seeks;
    const EncodeResult result = EncodePage(Encoder::kTiff, file, MakeTestPage(64, 10));
    EXPECT_EQ(result.failed_step, "Init");
    EXPECT_EQ(result.error, ERROR_READ_FAULT);
    file.fail_reads = file.fail_seeks = false;
    EXPECT_EQ(file.Contents(), before);
  }
}

// A page cut short by a failing write leaves the pages before it readable:
// the failed page's directory is never linked in.
TEST(TiffEncoder, FailedPageLeavesTheEarlierPagesIntact) {
  TempFolder folder;
  PosixFile file(folder.path() / "job.tif");
  const BilevelPage first = MakeTestPage(200, 30, 1);
  ASSERT_TRUE(EncodePage(Encoder::kTiff, file, first).ok());
  file.write_budget = 40;
  EXPECT_FALSE(EncodePage(Encoder::kTiff, file, MakeTestPage(200, 300, 2)).ok());
  const auto read = ReadTiffPages(file.path());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().pixels.FirstDifference(first), "");
}

}  // namespace
}  // namespace jaskel::testing
