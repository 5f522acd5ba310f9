// The encoders' output as libtiff's own programs see it: tiffinfo describes
// the TIFF pages (and decodes them without complaint), fax2tiff decodes the
// raw MMR data of a page.
#include <gtest/gtest.h>

#include "bilevel_page.h"
#include "encode_page.h"
#include "posix_file.h"
#include "run_program.h"
#include "temp_folder.h"
#include "tiff_readback.h"

namespace jaskel::testing {
namespace {

using platform::testing::ProgramResult;
using platform::testing::RunProgram;
using platform::testing::TempFolder;

std::size_t CountOf(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++count;
  return count;
}

struct TiffCase {
  std::uint32_t width;
  std::uint32_t height;
  LONG dpi;
};

TEST(LibtiffTools, TiffinfoDescribesTheFaxPage) {
  constexpr TiffCase kPages[] = {{1728, 300, 200}, {1729, 97, 300}, {33, 20, 600}};
  for (const TiffCase& c : kPages) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TempFolder folder;
    PosixFile file(folder.path() / "page.tif");
    ASSERT_TRUE(EncodePage(Encoder::kTiff, file, MakeTestPage(c.width, c.height), {c.dpi, 32, {}}).ok());

    // -D decodes the strip, so a coding fault shows on stderr.
    const ProgramResult info = RunProgram({TIFFINFO_PROGRAM, "-D", file.path().string()});
    ASSERT_EQ(info.exit_code, 0) << info.errors;
    EXPECT_EQ(info.errors, "");
    const std::string dpi = std::to_string(c.dpi);
    const std::string kExpected[] = {
        "Image Width: " + std::to_string(c.width) + " Image Length: " + std::to_string(c.height),
        "Resolution: " + dpi + ", " + dpi + " pixels/inch",
        "Bits/Sample: 1",
        "Compression Scheme: CCITT Group 4",
        "Photometric Interpretation: min-is-white",
        "FillOrder: msb-to-lsb",
        "Samples/Pixel: 1",
        "Rows/Strip: " + std::to_string(c.height),
    };
    for (const std::string& line : kExpected) EXPECT_NE(info.output.find(line), std::string::npos) << line;
  }
}

TEST(LibtiffTools, TiffinfoListsThreeAppendedPages) {
  TempFolder folder;
  PosixFile file(folder.path() / "job.tif");
  constexpr TiffCase kPages[] = {{1728, 40, 200}, {1729, 50, 200}, {864, 60, 100}};
  for (const TiffCase& c : kPages) {
    ASSERT_TRUE(EncodePage(Encoder::kTiff, file, MakeTestPage(c.width, c.height, c.height), {c.dpi, 16, {}}).ok());
  }
  const ProgramResult info = RunProgram({TIFFINFO_PROGRAM, "-D", file.path().string()});
  ASSERT_EQ(info.exit_code, 0) << info.errors;
  EXPECT_EQ(info.errors, "");
  EXPECT_EQ(CountOf(info.output, "TIFF Directory at offset"), 3u);
  EXPECT_EQ(CountOf(info.output, "Compression Scheme: CCITT Group 4"), 3u);
  for (const TiffCase& c : kPages) {
    const std::string size = "Image Width: " + std::to_string(c.width) + " Image Length: " + std::to_string(c.height);
    EXPECT_NE(info.output.find(size), std::string::npos) << size;
  }
}

TEST(LibtiffTools, Fax2tiffDecodesTheRawMmrPage) {
  constexpr TiffCase kPages[] = {{1728, 120, 200}, {1729, 55, 200}, {33, 30, 200}};
  for (const TiffCase& c : kPages) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    TempFolder folder;
    PosixFile file(folder.path() / "page.mmr");
    const BilevelPage page = MakeTestPage(c.width, c.height, c.width);
    ASSERT_TRUE(EncodePage(Encoder::kMmr, file, page, {c.dpi, 10, {}}).ok());

    // G4 input, MSB first, of this width; the rows end where EOFB says.
    const auto decoded_path = folder.path() / "decoded.tif";
    const ProgramResult fax2tiff = RunProgram({FAX2TIFF_PROGRAM, "-4", "-M", "-X", std::to_string(c.width), "-o",
                                               decoded_path.string(), file.path().string()});
    ASSERT_EQ(fax2tiff.exit_code, 0) << fax2tiff.errors;
    std::string error;
    const auto pages = ReadTiffPages(decoded_path, &error);
    ASSERT_TRUE(pages) << error;
    ASSERT_EQ(pages->size(), 1u);
    // NB: fax2tiff decodes while bytes remain and takes the EOFB that ends
    // the data for one more, empty line, which it pads white: the page's
    // rows come first, then that one white row.
    const BilevelPage& decoded = pages->front().pixels;
    ASSERT_EQ(decoded.width(), c.width);
    ASSERT_EQ(decoded.height(), c.height + 1);
    BilevelPage expected(c.width, c.height + 1);
    for (std::uint32_t y = 0; y < c.height; ++y) {
      for (std::uint32_t x = 0; x < c.width; ++x) expected.SetBlack(x, y, page.IsBlack(x, y));
    }
    EXPECT_EQ(decoded.FirstDifference(expected), "");
  }
}

}  // namespace
}  // namespace jaskel::testing
