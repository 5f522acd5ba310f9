// PDF pages: where a page goes on the printable page, and what poppler
// makes of the sample document and of files that must not print.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pdf_document.h"
#include "pdf_writer.h"
#include "sample_pdf.h"

namespace faxprint {
namespace {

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
    auto placed = PlacePdfPage(c.width_pt, c.height_pt, c.device);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->raster_width_px, c.raster_width);
    EXPECT_EQ(placed->raster_height_px, c.raster_height);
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
    EXPECT_FALSE(PlacePdfPage(c.width_pt, c.height_pt, c.device));
  }
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A PDF whose trailer names the standard security handler with keys that
// no empty password opens.
std::string EncryptedPdf() {
  sample::PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  const int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.Set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  const std::string key(64, 'A');
  const int encrypt = pdf.Add("<< /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -4 >>");
  return pdf.Finish(catalog, "/Encrypt " + std::to_string(encrypt) + " 0 R /ID [<00112233445566778899AABBCCDDEEFF> "
                             "<00112233445566778899AABBCCDDEEFF>]");
}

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

// A 24-bit pixel's grey (0 black .. 255 white), green as the eye weighs most.
int GreyAt(const platform::gdi::Bitmap& image, double x_pt, double y_pt, double scale) {
  const auto x = static_cast<std::size_t>(x_pt * scale);
  const auto y = static_cast<std::size_t>(y_pt * scale);
  return image.bits[y * image.row_bytes() + x * 3 + 1];
}

TEST(PdfDocument, RastersTheSamplePageInColourAtTheDeviceResolution) {
  std::string error;
  auto document = OpenPdfDocument(Bytes(sample::MakeSamplePdf(2)), error);
  ASSERT_NE(document, nullptr) << error;
  const DeviceFrame device{800, 1000, 100, 100};
  const double scale = 100.0 / 72.0;
  std::vector<PageContent> pages;
  ASSERT_TRUE(document->ForEachPage(device, [&](const PageContent& page) {
    pages.push_back(page);
    return true;
  }, error)) << error;
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& page : pages) {
    ASSERT_TRUE(page.bitmap);
    EXPECT_TRUE(page.texts.empty());
    const auto& image = page.bitmap->source;
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.format, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(image.width, 850);
    EXPECT_EQ(image.height, 1100);
    EXPECT_EQ(page.bitmap->destination.right, 773);
    EXPECT_EQ(page.bitmap->destination.bottom, 1000);
    const auto& box = sample::kBlackBox;
    EXPECT_EQ(GreyAt(image, (box.left + box.right) / 2, (box.top + box.bottom) / 2, scale), 0);
    for (const auto& ground : sample::kEmptyGround) {
      EXPECT_EQ(GreyAt(image, (ground.left + ground.right) / 2, (ground.top + ground.bottom) / 2, scale), 255);
    }
    int lighter = 256;
    for (std::size_t i = 0; i < sample::kRampGreys.size(); ++i) {
      SCOPED_TRACE("ramp step " + std::to_string(i));
      const auto step = sample::RampStep(i);
      const int grey = GreyAt(image, (step.left + step.right) / 2, (step.top + step.bottom) / 2, scale);
      EXPECT_NEAR(grey, sample::kRampGreys[i] * 255, 2);
      EXPECT_LT(grey, lighter);
      lighter = grey;
    }
  }
}

TEST(PdfDocument, StopsWhenTheSinkStops) {
  std::string error;
  auto document = OpenPdfDocument(Bytes(sample::MakeSamplePdf(3)), error);
  ASSERT_NE(document, nullptr) << error;
  int seen = 0;
  EXPECT_FALSE(document->ForEachPage({100, 100, 10, 10}, [&](const PageContent&) { return ++seen < 2; }, error));
  EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace faxprint
