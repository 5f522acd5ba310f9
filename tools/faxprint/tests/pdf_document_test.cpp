// PDF pages: where a page goes on the printable page, and what poppler
// makes of the sample document and of files that must not print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pdf_document.h"
#include "pdf_writer.h"
#include "sample_pdf.h"

namespace faxprint {
namespace {

// Each case traces PlacePdfPage: the raster is the page's points times dpi/72 on each axis, then
// fitted to the printable page keeping its proportions, so the binding side fills the page and the
// other is rounded. For Letter at 200 dpi, 612/72*200 = 1700 and 792/72*200 = 2200. Since
// 1600/1700 ≈ 0.941 is below 2100/2200 ≈ 0.955, the width binds and the height is 2200*1600/1700 ≈
// 2070.6, kept as 2071.
TEST(PdfPagePlacement, RasterizesAtTheDeviceResolutionAndFitsThePrintablePage) {
  struct Case {
    const char* name;
    double width_pt, height_pt;
    DeviceFrame device;
    std::uint32_t raster_width, raster_height;
    LONG right, bottom;
  };
  // 1600 x 2100: about a Letter sheet's printable part at 200 dpi.
  constexpr Case cases[] = {
      {"Letter at 200 dpi, scaled down to the printable page", 612, 792, {1600, 2100, 200, 200}, 1700, 2200, 1600, 2071},
      {"a page smaller than the printable page is scaled up", 306, 396, {1600, 2100, 200, 200}, 850, 1100, 1600, 2071},
      {"landscape: the width binds", 792, 612, {1600, 2100, 200, 200}, 2200, 1700, 1600, 1236},
      {"unequal resolutions", 612, 792, {1600, 1050, 200, 100}, 1700, 1100, 1600, 1035},
      {"600 dpi", 612, 792, {4800, 6300, 600, 600}, 5100, 6600, 4800, 6212},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // More traced cases. Landscape gives a raster of 2200 by 1700; 1600/2200 binds, so the bottom
    // is 1700*1600/2200 ≈ 1236.4, which becomes 1236. With 200 dpi across and 100 down, the raster
    // is 1700 by 1100; the width binds against 1050 rows and the bottom is 1100*1600/1700 ≈
    // 1035.3, which becomes 1035.
    auto placed = PlacePdfPage(c.width_pt, c.height_pt, c.device);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->raster_width_px, c.raster_width);
    EXPECT_EQ(placed->raster_height_px, c.raster_height);
    // Every case here is placed at the top left corner of the printable page.
    EXPECT_EQ(placed->destination.left, 0);
    EXPECT_EQ(placed->destination.top, 0);
    EXPECT_EQ(placed->destination.right, c.right);
    EXPECT_EQ(placed->destination.bottom, c.bottom);
  }
}

TEST(PdfPagePlacement, RefusesPagesNoRasterCanHold) {
  struct Case {
    const char* name;
    double width_pt, height_pt;
    DeviceFrame device;
  };
  // At 600 dpi, 14400 pt is 120000 pixels across. 7000 pt is about 58333 pixels a side, each under
  // 65535, so only the total pixel count refuses it.
  constexpr Case cases[] = {
      {"an empty page", 0, 792, {1600, 2100, 200, 200}},
      {"a negative page", -612, 792, {1600, 2100, 200, 200}},
      {"a side over 65535 pixels", 14400, 100, {4800, 6300, 600, 600}},
      {"too many pixels", 7000, 7000, {4800, 6300, 600, 600}},
      {"no printable page", 612, 792, {0, 0, 200, 200}},
      {"not a number", std::nan(""), 792, {1600, 2100, 200, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal is an empty result, whatever the reason; no message is given.
    EXPECT_FALSE(PlacePdfPage(c.width_pt, c.height_pt, c.device));
  }
}

// OpenPdfDocument takes bytes, so the test's text is copied into a byte vector.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A PDF whose trailer names the standard security handler with keys that
// no empty password opens.
std::string EncryptedPdf() {
  // The page and the catalog name the page tree literally as object 2, so the two reservations
  // come before any Add to give the tree that number.
  sample::PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  const int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.Set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  // Sixty-four hex digits make the 32-byte /O and /U strings that revision 2 of the standard
  // handler expects.
  const std::string key(64, 'A');
  const int encrypt = pdf.Add("<< /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -4 >>");
  // The extra trailer text points /Encrypt at the dictionary and adds the file /ID that the
  // handler's key derivation uses.
  return pdf.Finish(catalog, "/Encrypt " + std::to_string(encrypt) + " 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                             "<00112233445566778899AABBCCDDEEFF>]");
}

// Each refused file gives a null document and a fixed message in the out-parameter. Only the first
// message is shared: a bare header and a garbage body are not told apart.
TEST(PdfDocument, RefusesFilesThatCannotPrint) {
  struct Case {
    const char* name;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"only the magic", "%PDF-1.4\n", "not a readable PDF file"},
      {"garbage after the magic", "%PDF-1.4\n" + std::string(4000, '\x9A'), "not a readable PDF file"},
      {"encrypted", EncryptedPdf(), "encrypted PDF files are not printed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(OpenPdfDocument(Bytes(c.file), error), nullptr);
    EXPECT_EQ(error, c.error);
  }
}

// A page's bands as the journal records them, each with its source.
struct RecordedPage {
  // Copies of the draws handed to the band callback, kept in the order they came.
  std::vector<platform::gdi::BitmapDraw> bands;
};

// Walks the document through ForEachPage and expects each page as bands only, with no whole bitmap
// and no text. A page without a bands callback, or whose bands call fails, returns false and ends
// the walk, and the EXPECT below then reports `error`. A page is added only after all its bands
// were taken.
std::vector<RecordedPage> RecordPages(const Document& document, const DeviceFrame& device, std::string& error) {
  std::vector<RecordedPage> pages;
  const bool done = document.ForEachPage(device, [&](const PageContent& content) {
    EXPECT_FALSE(content.bitmap);
    EXPECT_TRUE(content.texts.empty());
    RecordedPage page;
    if (!content.bands) return false;
    // The band sink takes every band, so this call fails only if the renderer itself fails.
    if (!content.bands([&](const platform::gdi::BitmapDraw& band) {
          page.bands.push_back(band);
          return true;
        }, error)) {
      return false;
    }
    pages.push_back(std::move(page));
    return true;
  }, error);
  EXPECT_TRUE(done) << error;
  return pages;
}

// The grey (0 black .. 255 white) a page's bands show at a point of the
// printable page, each band's source taken nearest under the point; white
// where no band lies.
int GreyOnPage(const RecordedPage& page, LONG x, LONG y) {
  // The first band whose destination holds the point answers. The offset is scaled to the source
  // by integer division in 64 bits. For example, x 386 on a 773-wide destination of an 850-wide
  // source gives 386*850/773 = 424.
  for (const auto& band : page.bands) {
    const RECTL& d = band.destination;
    if (y < d.top || y >= d.bottom || x < d.left || x >= d.right) continue;
    const auto& image = band.source;
    const LONG sx = static_cast<LONG>((x - d.left) * std::int64_t{image.width} / (d.right - d.left));
    const LONG sy = static_cast<LONG>((y - d.top) * std::int64_t{image.height} / (d.bottom - d.top));
    const BYTE* row = image.bits.data() + static_cast<std::size_t>(sy) * image.row_bytes();
    // For an 8-bit band the palette entry's low byte is the grey, since the grey ramp has three
    // equal bytes.
    if (image.format == BMF_8BPP) return static_cast<int>(image.palette[row[sx]] & 0xFF);
    // For a 24-bit band, the middle of the pixel's three bytes is read; for grey ink all three are
    // equal.
    return row[3 * static_cast<std::size_t>(sx) + 1];
  }
  // Bands holding only white are left out, so a point outside every band reads as white.
  return 255;
}

TEST(PdfDocument, RecordsTheSamplePageInGreyBandsOfInkAtTheDeviceResolution) {
  std::string error;
  auto document = OpenPdfDocument(Bytes(sample::MakeSamplePdf(2)), error);
  ASSERT_NE(document, nullptr) << error;
  const DeviceFrame device{800, 1000, 100, 100};
  // The raster is 850 x 1100 at 100 dpi, fitted into 773 x 1000.
  const double scale = 100.0 / 72.0 * 1000.0 / 1100.0;
  auto pages = RecordPages(*document, device, error);
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    ASSERT_FALSE(page.bands.empty());
    // `covered` sums the band heights, and `last_bottom` lets each band be checked against the one
    // before it.
    LONG covered = 0, last_bottom = 0;
    for (const auto& band : page.bands) {
      ASSERT_TRUE(band.IsValid());
      // Grey-only content: 8-bit with the grey ramp as its palette.
      EXPECT_EQ(band.source.format, static_cast<ULONG>(BMF_8BPP));
      ASSERT_EQ(band.source.palette.size(), 256u);
      EXPECT_EQ(band.source.palette[128], 0x808080u);
      EXPECT_EQ(band.source.width, 850);
      // Bands hold at most 64 source rows; the last band of a page may be shorter.
      EXPECT_LE(band.source.height, 64);
      EXPECT_EQ(band.destination.left, 0);
      EXPECT_EQ(band.destination.right, 773);
      // In order, never overlapping, on the page; none of them all white.
      EXPECT_GE(band.destination.top, last_bottom);
      EXPECT_LE(band.destination.bottom, 1000);
      last_bottom = band.destination.bottom;
      covered += band.destination.bottom - band.destination.top;
      // A band is only made for rows with ink, so every kept band has a byte that is not white.
      EXPECT_TRUE(std::any_of(band.source.bits.begin(), band.source.bits.end(), [](BYTE v) { return v != 0xFF; }));
    }
    EXPECT_LT(covered, 1000) << "the white rows below the text are left out";
    auto grey_at = [&](double x_pt, double y_pt) {
      return GreyOnPage(page, static_cast<LONG>(x_pt * scale), static_cast<LONG>(y_pt * scale));
    };
    const auto& box = sample::kBlackBox;
    // The centre of the sample's black box must render fully black.
    EXPECT_EQ(grey_at((box.left + box.right) / 2, (box.top + box.bottom) / 2), 0);
    for (const auto& ground : sample::kEmptyGround) {
      EXPECT_EQ(grey_at((ground.left + ground.right) / 2, (ground.top + ground.bottom) / 2), 255);
    }
    // Starting at 256 lets the first step pass, so each later step must be strictly darker than
    // the one before it.
    int lighter = 256;
    for (std::size_t i = 0; i < sample::kRampGreys.size(); ++i) {
      SCOPED_TRACE("ramp step " + std::to_string(i));
      const auto step = sample::RampStep(i);
      const int grey = grey_at((step.left + step.right) / 2, (step.top + step.bottom) / 2);
      // The ramp's greys are fractions of white, so 0.5 should read within 2 of 127.5.
      EXPECT_NEAR(grey, sample::kRampGreys[i] * 255, 2);
      EXPECT_LT(grey, lighter);
      lighter = grey;
    }
  }
}

// A one-page PDF of `content` on a box of width x height points, turned by
// `rotate` degrees.
std::string OnePagePdf(const std::string& content, int width, int height, int rotate) {
  sample::PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  // StreamBody wraps the drawing operators as the page's content stream.
  const int stream = pdf.Add(sample::PdfWriter::StreamBody(content));
  // Like EncryptedPdf, the page names its parent as object 2, which the reservation order above
  // provides.
  const int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                           std::to_string(height) + "] /Rotate " + std::to_string(rotate) + " /Contents " +
                           std::to_string(stream) + " 0 R >>");
  pdf.Set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  return pdf.Finish(catalog);
}

// At 72 dpi the upright raster is 400 by 800. In a 4000 by 4000 frame the height binds, because
// 4000/800 = 5 is less than 4000/400 = 10. The turned raster is 800 by 400; there the width binds
// and the page is 4000*400/800 = 2000 rows, plus one for rounding in the bound below.
TEST(PdfDocument, KeepsColourInTheBandsThatHaveItAndTurnsTheRasterWithThePage) {
  // 72 dpi: points are pixels. A grey box at the top, a red one 200 points
  // below it (PDF rows run upward from the bottom).
  const std::string content = "0.5 g 10 680 50 50 re f 1 0 0 rg 10 480 50 50 re f";
  struct Case {
    const char* name;
    int rotate;
    LONG raster_width, raster_height;
  };
  // Upright, the grey box covers rows 70 to 120 from the top and the red box rows 270 to 320. With
  // 64-row bands these fall into bands 64..127 and 256..319, so each box gets a band of its own.
  constexpr Case cases[] = {{"upright", 0, 400, 800}, {"turned a quarter", 90, 800, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto document = OpenPdfDocument(Bytes(OnePagePdf(content, 400, 800, c.rotate)), error);
    ASSERT_NE(document, nullptr) << error;
    auto pages = RecordPages(*document, DeviceFrame{4000, 4000, 72, 72}, error);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_FALSE(pages[0].bands.empty());
    bool grey = false, colour = false;
    for (const auto& band : pages[0].bands) {
      // Every band spans the whole raster width; only the rows are cut.
      EXPECT_EQ(band.source.width, c.raster_width);
      EXPECT_LE(band.destination.bottom, 4000 * c.raster_height / c.raster_width + 1);
      grey |= band.source.format == BMF_8BPP;
      colour |= band.source.format == BMF_24BPP;
    }
    if (c.rotate == 0) {
      EXPECT_TRUE(grey && colour) << "the grey box's band in grey, the red one's in colour";
    } else {
      EXPECT_TRUE(colour);
    }
  }
}

TEST(PdfDocument, StopsWhenTheSinkStops) {
  std::string error;
  auto document = OpenPdfDocument(Bytes(sample::MakeSamplePdf(3)), error);
  ASSERT_NE(document, nullptr) << error;
  int seen = 0;
  // The sink returns false on its second call. ForEachPage then returns false and never offers the
  // third page.
  EXPECT_FALSE(document->ForEachPage({100, 100, 10, 10}, [&](const PageContent&) { return ++seen < 2; }, error));
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace faxprint
