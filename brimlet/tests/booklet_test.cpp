#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "booklet.h"
#include "page_exchange.h"
#include "page_record_builder.h"
#include "pjl_stream_fixture.h"
#include "pjldump/page_image.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/unicode.h"
#include "platform/kernel/account.h"

namespace brimlet {
namespace {

using testing::Bitmap;
using testing::PageRecordBuilder;
using testing::SpoolCapture;

Bitmap HalfTurned(const Bitmap& page) { return testing::TurnedRight(testing::TurnedRight(page)); }

// Black where either page is black.
Bitmap Overlaid(const Bitmap& a, const Bitmap& b) {
  Bitmap both = a;
  for (std::size_t i = 0; i < both.black.size(); ++i) both.black[i] = a.black[i] || b.black[i];
  return both;
}

// The asymmetric pattern with a mark of its own: a short bar whose place tells the page.
Bitmap NumberedPage(int number, int width = 203, int height = 61) {
  Bitmap page = testing::AsymmetricBitmap(width, height);
  for (int y = height / 2; y < height / 2 + 3; ++y) {
    for (int x = 8 + number * 9; x < 8 + number * 9 + 5; ++x) page.Set(x, y, true);
  }
  return page;
}

class BookletTest : public testing::PjlStreamTest {
 protected:
  void Open() { ASSERT_TRUE(InitializeImageWithBufferSize(u"doc", SpoolCapture::Callback, &spool_, 1 << 24)); }
  DWORD SendSheet(const Bitmap& page, SHORT orient, SHORT rotate = 0, LONG dev_id = PI_DEVID_PRI) {
    PageRecordBuilder builder(page);
    builder.DevId(dev_id).Rotate(rotate);
    builder.Header().MultPagePrint = 9;
    builder.Header().Orient = orient;
    std::vector<BYTE> record = builder.Build();
    return XChgImage(record.data(), static_cast<DWORD>(record.size()));
  }
  std::vector<Bitmap> DecodedSides() {
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(spool_.bytes.data()), spool_.bytes.size());
    auto parsed = pjldump::ParseJobStream(bytes);
    EXPECT_TRUE(parsed.ok()) << pjldump::DescribeParseError(parsed.error);
    std::vector<Bitmap> sides;
    if (!parsed.ok()) return sides;
    for (const auto& block : parsed.value->Pages()) {
      EXPECT_EQ(block.kind, pjldump::PageKind::kPicData);
      auto decoded = pjldump::DecodePageBlock(block);
      EXPECT_TRUE(decoded.ok()) << decoded.error;
      if (!decoded.ok()) continue;
      for (const auto& page : *decoded.value) {
        Bitmap side = testing::BlankBitmap(static_cast<int>(page.width_px), static_cast<int>(page.height_px));
        for (std::uint32_t y = 0; y < page.height_px; ++y) {
          for (std::uint32_t x = 0; x < page.width_px; ++x) side.Set(x, y, page.IsBlack(x, y));
        }
        sides.push_back(side);
      }
    }
    return sides;
  }
  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    auto folder = root_.path() / "users" / platform::Utf16ToUtf8(platform::CurrentAccountName()) / "temp";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
    return names;
  }
  bool EndsTheJob() const { return spool_.bytes.ends_with(std::string("@PJL EOJ\r\n\x1b%-12345X")); }
};

TEST_F(BookletTest, SidesPairPagesFromBothEndsAndTurnEvenSidesOfPortraitJobs) {
  struct Case {
    DWORD pages;
    SHORT orient;
    SHORT rotate;
    std::vector<std::pair<int, int>> sides;  // 0: no second page
  };
  const Case cases[] = {
      {1, 0, 0, {{1, 0}}},
      {2, 0, 0, {{1, 0}, {2, 0}}},
      {5, 0, 0, {{1, 0}, {2, 0}, {3, 0}, {4, 5}}},
      {8, 0, 0, {{1, 8}, {2, 7}, {3, 6}, {4, 5}}},
      {8, 1, 0, {{1, 8}, {2, 7}, {3, 6}, {4, 5}}},  // landscape: no half turns
      {4, 0, 3, {{1, 4}, {2, 3}}},                  // and a quarter turn to the right
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pages << " pages, orient " << c.orient << ", rotate " << c.rotate);
    spool_ = {};
    Open();
    for (DWORD p = 1; p <= c.pages; ++p) {
      EXPECT_EQ(SendSheet(NumberedPage(static_cast<int>(p)), c.orient, c.rotate), 0u) << "sheets are only stored";
    }
    EXPECT_EQ(spool_.calls, 0) << "nothing goes out before the end of the job";
    EXPECT_EQ(TempFiles().size(), c.pages) << "one stored file a sheet";
    ASSERT_TRUE(TerminateImage(nullptr));

    std::vector<Bitmap> expected;
    for (std::size_t s = 0; s < c.sides.size(); ++s) {
      auto [first, second] = c.sides[s];
      Bitmap side = second ? Overlaid(NumberedPage(first), NumberedPage(second)) : NumberedPage(first);
      if ((s + 1) % 2 == 0 && c.orient == 0) side = HalfTurned(side);
      if (c.rotate) side = testing::TurnedRight(side);
      expected.push_back(side);
    }
    EXPECT_EQ(DecodedSides(), expected);
    EXPECT_TRUE(EndsTheJob());
    EXPECT_TRUE(TempFiles().empty());
  }
}

TEST_F(BookletTest, UnequalPageSizesEndTheImpositionButNotTheJob) {
  Open();
  SendSheet(NumberedPage(1), 0);
  SendSheet(NumberedPage(2), 0);
  SendSheet(NumberedPage(3, 203, 40), 0);  // cannot share side 2 with page 2
  SendSheet(NumberedPage(4), 0);
  ASSERT_TRUE(TerminateImage(nullptr));
  EXPECT_EQ(DecodedSides(), std::vector<Bitmap>{Overlaid(NumberedPage(1), NumberedPage(4))}) << "only side 1";
  EXPECT_TRUE(EndsTheJob());
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(BookletTest, FaxAndTiffFileSheetsAreOrdinaryPages) {
  Open();
  EXPECT_GT(SendSheet(NumberedPage(1), 0, 0, PI_DEVID_FAX), 1u) << "a fax sheet goes into the stream at once";
  EXPECT_GT(spool_.calls, 0);
  EXPECT_TRUE(TempFiles().empty()) << "nothing stored";
  ASSERT_TRUE(TerminateImage(nullptr));
  EXPECT_TRUE(EndsTheJob());

  spool_ = {};
  Open();
  EXPECT_EQ(SendSheet(NumberedPage(1), 0, 0, PI_DEVID_TIF), 0u);
  ASSERT_TRUE(TerminateImage(nullptr));
  EXPECT_TRUE(spool_.bytes.starts_with("II*") || spool_.bytes.starts_with("MM")) << "the job's TIFF file";
  EXPECT_TRUE(TempFiles().empty());
}

TEST(BookletRotate180, ReversesBytesAndTheirBits) {
  struct Case {
    std::vector<BYTE> in, out;
  };
  const Case cases[] = {{{0x01, 0x80, 0xF0}, {0x0F, 0x01, 0x80}}, {{}, {}}, {{0xA0}, {0x05}}};
  for (const auto& c : cases) {
    std::vector<BYTE> bytes = c.in;
    Rotate180(bytes);
    EXPECT_EQ(bytes, c.out);
  }
}

TEST(BookletRotate180, TurnsRowsWithPaddingBitsAsAPicture) {
  for (int width : {13, 16, 9, 24}) {
    SCOPED_TRACE(width);
    const Bitmap page = testing::AsymmetricBitmap(width, 5);
    const DWORD row_bytes = EncoderRowBytes(width);
    std::vector<BYTE> rows(row_bytes * 5, 0xFF);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < width; ++x) {
        if (page.At(x, y)) rows[y * row_bytes + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
      }
    }
    HalfTurnRows(rows, row_bytes, width);
    Bitmap turned = testing::BlankBitmap(width, 5);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < width; ++x) turned.Set(x, y, !(rows[y * row_bytes + x / 8] & (0x80 >> (x % 8))));
    }
    EXPECT_EQ(turned, HalfTurned(page));
  }
}

}  // namespace
}  // namespace brimlet
