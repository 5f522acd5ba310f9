// The image readers: PBM (P1, P4, several images), PNG through libpng, and
// the file reader's errors.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "image_pages.h"
#include "temp_folder.h"

namespace faxprint {
namespace {

using platform::gdi::Bitmap;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The pixel at (x, y) of a 1-bit bitmap: 1 black.
int Pixel(const Bitmap& image, int x, int y) {
  return (image.bits[static_cast<std::size_t>(y) * image.row_bytes() + x / 8] >> (7 - x % 8)) & 1;
}

// Each image's rows as "0101" text, to compare with what the file said.
std::vector<std::string> Rows(const Bitmap& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.height; ++y) {
    std::string row;
    for (int x = 0; x < image.width; ++x) row += static_cast<char>('0' + Pixel(image, x, y));
    rows.push_back(row);
  }
  return rows;
}

TEST(PbmReader, ReadsPlainAndRawImagesAlike) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::vector<std::string>> pages;
  };
  // 0b10100000, 0b01011111 with junk in the bits past a width of 3.
  const std::string raw_rows = std::string("\xA0\x5F", 2);
  const Case cases[] = {
      {"plain", "P1\n3 2\n1 0 1\n0 1 0\n", {{"101", "010"}}},
      {"plain, no spaces, comments", "P1 # made by hand\n3 2\n101010", {{"101", "010"}}},
      {"raw, padding bits cleared", "P4\n3 2\n" + raw_rows, {{"101", "010"}}},
      {"raw, nine wide", std::string("P4 9 1\n\xFF\x80", 9), {{"111111111"}}},
      {"plain then raw", "P1 2 1 10\nP4 2 1\n" + std::string("\x40", 1), {{"10"}, {"01"}}},
      {"three plain", "P1 1 1 1 P1 1 1 0 P1 1 1 1\n\n", {{"1"}, {"0"}, {"1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadPbmImages(Bytes(c.file));
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.pages.size(), c.pages.size());
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      EXPECT_TRUE(read.pages[i].IsValid());
      EXPECT_EQ(read.pages[i].format, BMF_1BPP);
      EXPECT_EQ(read.pages[i].palette, (std::vector<COLORREF>{0x00FFFFFF, 0x00000000}));
      EXPECT_EQ(Rows(read.pages[i]), c.pages[i]);
      // Every bit past the width is zero: the driver sees no stray black.
      for (int y = 0; y < read.pages[i].height; ++y) {
        auto row = std::span(read.pages[i].bits).subspan(static_cast<std::size_t>(y) * read.pages[i].row_bytes(),
                                                         read.pages[i].row_bytes());
        for (std::size_t bit = static_cast<std::size_t>(read.pages[i].width); bit < row.size() * 8; ++bit) {
          EXPECT_EQ((row[bit / 8] >> (7 - bit % 8)) & 1, 0) << "row " << y << " bit " << bit;
        }
      }
    }
  }
}

TEST(PbmReader, RefusesBadAndTruncatedFiles) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"empty", ""},
      {"other netpbm kind", "P5\n1 1\n255\n\x01"},
      {"no size", "P1\n"},
      {"zero width", "P1 0 1\n"},
      {"width too large", "P1 65536 1\n1"},
      {"too many pixels", "P4 65535 65535\n"},
      {"letter in size", "P1 2x 1\n10"},
      {"plain truncated", "P1 3 2\n1 0 1\n0 1"},
      {"plain claims more than the file", "P1 60000 60000\n1"},
      {"plain bad pixel", "P1 2 1\n12"},
      {"raw truncated", "P4 16 2\n\xFF\xFF\xFF"},
      {"raw without the space after its header", "P4 8 1"},
      {"junk after an image", "P1 1 1 1 junk"},
      {"second image truncated", "P1 1 1 1\nP1 2 2\n1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadPbmImages(Bytes(c.file));
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.pages.empty() || !read.error.empty());
  }
}

// A PNG made by libpng itself, of `color_type` and 8-bit depth.
std::vector<std::uint8_t> WritePng(int width, int height, int color_type, const std::vector<std::uint8_t>& pixels,
                                   const std::vector<png_color>& palette = {}) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t size) {
        auto* target = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
        target->insert(target->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + static_cast<std::size_t>(y) * row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PngReader, ReadsEveryColourTypeAsBlueGreenRed) {
  struct Case {
    const char* name;
    int color_type;
    std::vector<std::uint8_t> pixels;  // two pixels in one row
    std::vector<png_color> palette;
    std::vector<std::uint8_t> expected_bgr;  // the two pixels, blue green red
  };
  const Case cases[] = {
      {"grey", PNG_COLOR_TYPE_GRAY, {0, 255}, {}, {0, 0, 0, 255, 255, 255}},
      {"rgb", PNG_COLOR_TYPE_RGB, {10, 20, 30, 200, 100, 50}, {}, {30, 20, 10, 50, 100, 200}},
      {"palette", PNG_COLOR_TYPE_PALETTE, {1, 0}, {{255, 0, 0}, {0, 0, 255}}, {255, 0, 0, 0, 0, 255}},
      // Transparent black is white paper; opaque black stays black.
      {"rgba on white", PNG_COLOR_TYPE_RGB_ALPHA, {0, 0, 0, 0, 0, 0, 0, 255}, {}, {255, 255, 255, 0, 0, 0}},
      {"grey with alpha", PNG_COLOR_TYPE_GRAY_ALPHA, {0, 255, 0, 0}, {}, {0, 0, 0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadPngImage(WritePng(2, 1, c.color_type, c.pixels, c.palette));
    ASSERT_TRUE(read.ok()) << read.error;
    ASSERT_EQ(read.pages.size(), 1u);
    const Bitmap& image = read.pages[0];
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.format, BMF_24BPP);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(image.bits.begin(), image.bits.begin() + 6), c.expected_bgr);
  }
}

TEST(PngReader, KeepsRowsApartWithTheirPadding) {
  // Three pixels a row (9 bytes, padded to 12): a stride fault shifts row 2.
  std::vector<std::uint8_t> rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  auto read = ReadPngImage(WritePng(3, 2, PNG_COLOR_TYPE_RGB, rgb));
  ASSERT_TRUE(read.ok()) << read.error;
  const Bitmap& image = read.pages[0];
  ASSERT_EQ(image.row_bytes(), 12u);
  EXPECT_EQ(image.bits[12], 13);  // row 2's first pixel, blue first
  EXPECT_EQ(image.bits[14], 11);
}

TEST(PngReader, RefusesABrokenPng) {
  auto good = WritePng(4, 4, PNG_COLOR_TYPE_GRAY, std::vector<std::uint8_t>(16, 128));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
      {"cut in its data", std::vector<std::uint8_t>(good.begin(), good.end() - 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadPngImage(c.bytes).ok());
  }
}

// A PNG file as its header and data say, written chunk by chunk: the
// header may declare far more than the data holds.
std::vector<std::uint8_t> PngOfChunks(std::uint32_t width, std::uint32_t height, std::uint8_t color_type,
                                      const std::vector<std::uint8_t>& idat) {
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    put32(file, static_cast<std::uint32_t>(data.size()));
    file.insert(file.end(), typed.begin(), typed.end());
    put32(file, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
  };
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, color_type, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return file;
}

// Rows of zeros, deflated as well as zlib can.
std::vector<std::uint8_t> Deflated(std::size_t bytes) {
  std::vector<std::uint8_t> plain(bytes, 0);
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::vector<std::uint8_t> packed(size);
  EXPECT_EQ(compress2(packed.data(), &size, plain.data(), static_cast<uLong>(plain.size()), 9), Z_OK);
  packed.resize(size);
  return packed;
}

TEST(PngReader, RefusesBeforeAllocatingWhatTheDataCannotHoldOrTheJournalCannotCarry) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string error_part;
  };
  const Case cases[] = {
      // 16384 x 16384 declared in some tens of bytes: the reader would take 800 MB first.
      {"a tiny file declaring a huge image", PngOfChunks(16384, 16384, PNG_COLOR_TYPE_RGB, Deflated(10)),
       "the PNG image is truncated: its "},
      // Valid and well within the image limits, but 10000 x 10000 in colour is 300 MB.
      {"an image larger than one drawing",
       PngOfChunks(10000, 10000, PNG_COLOR_TYPE_GRAY, Deflated(std::size_t{10001} * 10000)),
       "the PNG image is too large to print: its 10000 x 10000 pixels in colour take 300000000 bytes, more than the "
       "268435456 bytes one drawing of a page may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = ReadPngImage(c.bytes);
    EXPECT_FALSE(read.ok());
    EXPECT_NE(read.error.find(c.error_part), std::string::npos) << read.error;
  }
  // A large image whose data is all there is read.
  auto wide = ReadPngImage(PngOfChunks(4000, 4000, PNG_COLOR_TYPE_GRAY, Deflated(std::size_t{4001} * 4000)));
  EXPECT_TRUE(wide.ok()) << wide.error;
}

TEST(ImageFile, NamesTheFileInItsErrors) {
  platform::testing::TempFolder folder;
  auto write = [&](const char* name, std::string_view text) {
    std::ofstream(folder.path() / name, std::ios::binary) << text;
    return folder.path() / name;
  };
  struct Case {
    std::filesystem::path path;
    std::string error_part;  // empty: read
    std::size_t pages;
  };
  const Case cases[] = {
      {folder.path() / "missing.pbm", "no such file", 0},
      {folder.path(), "not a file", 0},
      {write("text.txt", "hello"), "not a PBM or PNG image", 0},
      {write("bad.pbm", "P1 2 2\n1"), "truncated", 0},
      {write("two.pbm", "P1 1 1 1 P4 1 1\n\x80"), "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    auto read = ReadImageFile(c.path);
    if (c.error_part.empty()) {
      ASSERT_TRUE(read.ok()) << read.error;
      EXPECT_EQ(read.pages.size(), c.pages);
    } else {
      EXPECT_FALSE(read.ok());
      EXPECT_NE(read.error.find(c.path.string()), std::string::npos) << read.error;
      EXPECT_NE(read.error.find(c.error_part), std::string::npos) << read.error;
    }
  }
}

}  // namespace
}  // namespace faxprint
