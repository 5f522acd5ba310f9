#include "pjldump/page_image.h"

#include <gtest/gtest.h>

#include "job_stream_builder.h"
#include "temp_folder.h"

namespace pjldump {
namespace {

using testing::Bytes;
using testing::JobStreamBuilder;
using testing::MakePattern;
using testing::MakeSampleJob;
using platform::testing::TempFolder;

// The first differing pixel, for a readable failure instead of a byte dump.
std::string FirstDifference(const Bitmap& got, const Bitmap& want) {
  if (got.width_px != want.width_px || got.height_px != want.height_px) {
    return "size " + std::to_string(got.width_px) + " x " + std::to_string(got.height_px) + ", want " +
           std::to_string(want.width_px) + " x " + std::to_string(want.height_px);
  }
  for (std::uint32_t y = 0; y < want.height_px; ++y) {
    for (std::uint32_t x = 0; x < want.width_px; ++x) {
      if (got.IsBlack(x, y) != want.IsBlack(x, y)) return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
  }
  return got == want ? "" : "bits past the width";
}

TEST(PageImage, DecodesBothPageKindsPixelForPixel) {
  const auto sample = MakeSampleJob();
  auto parsed = ParseJobStream(sample.stream);
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  const auto blocks = parsed.value->Pages();
  ASSERT_EQ(blocks.size(), 2u);
  const Bitmap* wanted[] = {&sample.tif_page, &sample.pic_page};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(PageKindName(blocks[i].kind));
    auto pages = DecodePageBlock(blocks[i]);
    ASSERT_TRUE(pages.ok()) << pages.error;
    ASSERT_EQ(pages.value->size(), 1u);
    EXPECT_EQ(FirstDifference(pages.value->front(), *wanted[i]), "");
    EXPECT_EQ(pages.value->front(), *wanted[i]);
  }
}

TEST(PageImage, ReadsEitherPhotometricAsOneIsBlack) {
  const Bitmap page = MakePattern(77, 45, 3);
  for (std::uint16_t photometric : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
    SCOPED_TRACE(photometric);
    auto pages = DecodeTiffPages(testing::WriteG4Tiff({page}, photometric));
    ASSERT_TRUE(pages.ok()) << pages.error;
    ASSERT_EQ(pages.value->size(), 1u);
    EXPECT_EQ(FirstDifference(pages.value->front(), page), "");
  }
}

TEST(PageImage, DecodesEveryPageOfARawTiffBody) {
  const std::vector<Bitmap> pages = {MakePattern(64, 40, 0), MakePattern(99, 17, 2), MakePattern(8, 100, 4)};
  const Bytes body = testing::WriteG4Tiff(pages);
  JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF").Raw(body).End();
  auto parsed = ParseJobStream(builder.bytes());
  ASSERT_TRUE(parsed.ok()) << DescribeParseError(parsed.error);
  auto decoded = DecodePageBlock(parsed.value->Pages().at(0));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.value->size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FirstDifference((*decoded.value)[i], pages[i]), "");
  }
}

TEST(PageImage, PngReadBackByLibpngEqualsThePage) {
  for (const Bitmap& page : {MakePattern(203, 97, 1), MakePattern(8, 3, 0), MakePattern(1, 1, 0)}) {
    SCOPED_TRACE(page.width_px);
    auto png = EncodePagePng(page);
    ASSERT_TRUE(png.ok()) << png.error;
    auto read = testing::ReadPng(*png.value);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(FirstDifference(*read, page), "");
  }
}

TEST(PageImage, WrittenTiffFilesReadBackWithLibtiff) {
  const auto sample = MakeSampleJob();
  auto parsed = ParseJobStream(sample.stream);
  ASSERT_TRUE(parsed.ok());
  const auto blocks = parsed.value->Pages();
  TempFolder folder;

  // TIFDATA as it came, PICDATA wrapped with the size and resolution in force.
  struct Case {
    const char* name;
    Result<Bytes> tiff;
    const Bitmap& page;
    float dpi;
  };
  const Case cases[] = {
      {"TIFDATA", PageBlockAsTiff(blocks[0]), sample.tif_page, 200},
      {"PICDATA", PageBlockAsTiff(blocks[1]), sample.pic_page, 400},
      {"encoded", EncodeBitmapAsTiff(sample.pic_page, 300), sample.pic_page, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.tiff.ok()) << c.tiff.error;
    const auto path = folder.path() / (std::string(c.name) + ".tif");
    testing::WriteFileBytes(path, *c.tiff.value);
    auto file = testing::ReadTiffFile(path);
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->pages.size(), 1u);
    EXPECT_EQ(FirstDifference(file->pages[0], c.page), "");
    EXPECT_EQ(file->x_resolution, c.dpi);
  }
  EXPECT_EQ(*cases[0].tiff.value, sample.tif_bytes) << "a TIFDATA page is written as it came";
}

TEST(PageImage, RefusesPagesThatDoNotDecodeCleanly) {
  const auto sample = MakeSampleJob();
  const Bytes half_tiff(sample.tif_bytes.begin(), sample.tif_bytes.begin() + sample.tif_bytes.size() / 2);
  const Bytes half_mmr(sample.mmr_bytes.begin(), sample.mmr_bytes.begin() + sample.mmr_bytes.size() / 2);
  const Bytes grey = testing::WriteGreyTiff(16, 16);
  const Bytes not_tiff = {'I', 'I', '*', 0, 0xFF, 0xFF, 0xFF, 0x7F};

  auto block = [](PageKind kind, const Bytes& data, std::optional<std::uint32_t> width,
                  std::optional<std::uint32_t> height) {
    PageBlock page;
    page.kind = kind;
    page.data = data;
    page.settings.width_px = width;
    page.settings.height_px = height;
    return page;
  };
  struct Case {
    const char* name;
    PageBlock page;
  };
  const Case cases[] = {
      {"TIFF cut in half", block(PageKind::kTifData, half_tiff, std::nullopt, std::nullopt)},
      {"MMR cut in half", block(PageKind::kPicData, half_mmr, 130, 61)},
      {"MMR of a page taller than its data", block(PageKind::kPicData, sample.mmr_bytes, 130, 200)},
      {"PICDATA without a width", block(PageKind::kPicData, sample.mmr_bytes, std::nullopt, 61)},
      {"PICDATA wider than the limit", block(PageKind::kPicData, sample.mmr_bytes, kMaxPageSidePx + 1, 61)},
      {"PICDATA of zero rows", block(PageKind::kPicData, sample.mmr_bytes, 130, 0)},
      {"empty PICDATA", block(PageKind::kPicData, {}, 130, 61)},
      {"empty TIFDATA", block(PageKind::kTifData, {}, std::nullopt, std::nullopt)},
      {"first directory past the end", block(PageKind::kTifData, not_tiff, std::nullopt, std::nullopt)},
      {"greyscale page", block(PageKind::kTifData, grey, std::nullopt, std::nullopt)},
      {"MMR bytes as a TIFF", block(PageKind::kTifData, sample.mmr_bytes, std::nullopt, std::nullopt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pages = DecodePageBlock(c.page);
    EXPECT_FALSE(pages.ok());
    EXPECT_FALSE(pages.error.empty());
  }
}

}  // namespace
}  // namespace pjldump
