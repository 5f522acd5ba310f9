// faxprint's PDF and text documents through both processes and the driver
// to devsim, read back with libtiff: the sample PDF's parts land where its
// geometry says (its black box black, its ground white, its grey ramp
// darker step by step, its box where Ghostscript puts it too), and the text
// letter has ink on its text rows and none in its margins.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "document.h"
#include "job_sheets.h"
#include "page_fit.h"
#include "pdf_writer.h"
#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"
#include "run_program.h"
#include "sample_pdf.h"
#include "temp_folder.h"
#include "temp_machine_root.h"
#include "text_document.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;
using testing::kOriginX;
using testing::kOriginY;
using testing::Sheet;

// Scaling to the printable page moves an edge by a pixel or two.
constexpr LONG kTolerancePx = 3;

// The printable page as the driver describes it on the default queue.
DeviceFrame DefaultDevice() {
  auto dc = platform::gdi::JournalRecorder::Open(u"Norvane Fax", {});
  EXPECT_NE(dc, nullptr);
  return dc ? DeviceFrameOf(dc->gdi_info()) : DeviceFrame{};
}

std::vector<Sheet> PrintToDefaultDevice(const std::string& file) {
  auto printed = RunProgram({FAXPRINT_PROGRAM, file});
  EXPECT_EQ(printed.exit_code, 0) << printed.errors;
  auto job = testing::JobFolderOf(printed.output);
  EXPECT_FALSE(job.empty()) << printed.output;
  return job.empty() ? std::vector<Sheet>{} : testing::DecodeJobSheets(job);
}

// Points on the PDF page to pixels of a sheet: rasterized at the device's
// resolution, scaled to the fitting rectangle, moved to the sheet's origin.
struct PdfToSheet {
  double scale_x, scale_y;
  LONG origin_x, origin_y;
  RECTL Map(const sample::BoxPt& box) const {
    return RECTL{origin_x + static_cast<LONG>(std::lround(box.left * scale_x)),
                 origin_y + static_cast<LONG>(std::lround(box.top * scale_y)),
                 origin_x + static_cast<LONG>(std::lround(box.right * scale_x)),
                 origin_y + static_cast<LONG>(std::lround(box.bottom * scale_y))};
  }
};

PdfToSheet FaxprintMapping(const DeviceFrame& device) {
  const auto raster_width = static_cast<std::uint32_t>(std::lround(sample::kPageWidthPt * device.dpi_x / 72.0));
  const auto raster_height = static_cast<std::uint32_t>(std::lround(sample::kPageHeightPt * device.dpi_y / 72.0));
  const RECTL fit = FitOnPage(raster_width, raster_height, device.width_px, device.height_px);
  return PdfToSheet{device.dpi_x / 72.0 * fit.right / raster_width, device.dpi_y / 72.0 * fit.bottom / raster_height,
                    kOriginX, kOriginY};
}

RECTL Grow(const RECTL& r, LONG by) { return RECTL{r.left - by, r.top - by, r.right + by, r.bottom + by}; }
LONG Area(const RECTL& r) { return (r.right - r.left) * (r.bottom - r.top); }

void ExpectEdgesNear(const RECTL& found, const RECTL& expected, LONG tolerance) {
  EXPECT_NEAR(found.left, expected.left, tolerance);
  EXPECT_NEAR(found.top, expected.top, tolerance);
  EXPECT_NEAR(found.right, expected.right, tolerance);
  EXPECT_NEAR(found.bottom, expected.bottom, tolerance);
}

TEST(FaxprintDocumentEndToEnd, SamplePdfLandsWhereItsGeometrySays) {
  platform::testing::TempMachineRoot root;
  auto sheets = PrintToDefaultDevice(SAMPLE_PDF);
  ASSERT_EQ(sheets.size(), 1u);
  const Sheet& sheet = sheets[0];
  const PdfToSheet map = FaxprintMapping(DefaultDevice());

  // The box: black through and through, its ink where the geometry puts it.
  const RECTL box = map.Map(sample::kBlackBox);
  const RECTL inner = Grow(box, -kTolerancePx);
  EXPECT_EQ(sheet.BlackIn(inner), static_cast<std::size_t>(Area(inner)));
  auto ink = sheet.InkBounds(Grow(box, 4 * kTolerancePx));
  ASSERT_TRUE(ink);
  ExpectEdgesNear(*ink, box, kTolerancePx);

  for (const auto& ground : sample::kEmptyGround) {
    EXPECT_EQ(sheet.BlackIn(Grow(map.Map(ground), -kTolerancePx)), 0u);
  }

  // Each step of the ramp is darker than the one before it.
  std::size_t lighter = 0;
  for (std::size_t i = 0; i < sample::kRampGreys.size(); ++i) {
    SCOPED_TRACE("ramp step " + std::to_string(i));
    const std::size_t black = sheet.BlackIn(Grow(map.Map(sample::RampStep(i)), -kTolerancePx));
    EXPECT_GT(black, lighter);
    lighter = black;
  }

  // The line of text has ink on it.
  const sample::BoxPt text_line{sample::kTextLeftPt, sample::kTextBaselinePt - sample::kTextSizePt,
                                sample::kPageWidthPt - 72, sample::kTextBaselinePt + sample::kTextSizePt / 3};
  EXPECT_GT(sheet.BlackIn(map.Map(text_line)), 500u);
}

TEST(FaxprintDocumentEndToEnd, SamplePdfBoxSitsWhereGhostscriptPutsIt) {
  if (RunProgram({"gs", "--version"}).exit_code != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  const auto peer_page = folder.path() / "gs.tif";
  auto peer = RunProgram({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=tiffg4", "-r200",
                          "-sOutputFile=" + peer_page.string(), SAMPLE_PDF});
  ASSERT_EQ(peer.exit_code, 0) << peer.errors;
  auto peer_sheet = testing::DecodeSheet(peer_page);
  ASSERT_TRUE(peer_sheet);

  auto sheets = PrintToDefaultDevice(SAMPLE_PDF);
  ASSERT_EQ(sheets.size(), 1u);
  const PdfToSheet ours = FaxprintMapping(DefaultDevice());
  // Ghostscript's page is the whole PDF page at 200 dpi, unscaled.
  const PdfToSheet theirs{200 / 72.0, 200 / 72.0, 0, 0};
  auto our_box = sheets[0].InkBounds(Grow(ours.Map(sample::kBlackBox), 4 * kTolerancePx));
  auto their_box = peer_sheet->InkBounds(Grow(theirs.Map(sample::kBlackBox), 4 * kTolerancePx));
  ASSERT_TRUE(our_box);
  ASSERT_TRUE(their_box);
  // Ours back on the PDF page's 200 dpi pixels, to compare with theirs.
  const double fit_x = ours.scale_x / theirs.scale_x;
  const double fit_y = ours.scale_y / theirs.scale_y;
  const RECTL ours_on_page{static_cast<LONG>(std::lround((our_box->left - kOriginX) / fit_x)),
                           static_cast<LONG>(std::lround((our_box->top - kOriginY) / fit_y)),
                           static_cast<LONG>(std::lround((our_box->right - kOriginX) / fit_x)),
                           static_cast<LONG>(std::lround((our_box->bottom - kOriginY) / fit_y))};
  ExpectEdgesNear(ours_on_page, *their_box, kTolerancePx + 1);
}

// A one-page Letter PDF of `content`, its grey box and, when asked, a red
// bar beside it on the same rows: the box's rows are then recorded in colour.
std::filesystem::path WriteGreyBoxPdf(const std::filesystem::path& folder, const std::string& name, bool red_bar) {
  std::string content = "0.5 g 72 500 200 100 re f\n";
  if (red_bar) content += "1 0 0 rg 450 500 30 100 re f\n";
  sample::PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  const int stream = pdf.Add(sample::PdfWriter::StreamBody(content));
  const int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + std::to_string(stream) +
                           " 0 R >>");
  pdf.Set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
  const auto path = folder / name;
  std::ofstream(path, std::ios::binary) << pdf.Finish(catalog);
  return path;
}

TEST(FaxprintDocumentEndToEnd, AGreyBandPrintsTheSamePageAsItsColourForm) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  auto grey = PrintToDefaultDevice(WriteGreyBoxPdf(folder.path(), "grey.pdf", false).string());
  auto colour = PrintToDefaultDevice(WriteGreyBoxPdf(folder.path(), "colour.pdf", true).string());
  ASSERT_EQ(grey.size(), 1u);
  ASSERT_EQ(colour.size(), 1u);
  const PdfToSheet map = FaxprintMapping(DefaultDevice());
  // The box in points from the top (792 - 600 .. 792 - 500), and round it.
  const RECTL box = Grow(map.Map(sample::BoxPt{72, 192, 272, 292}), 2 * kTolerancePx);
  const RECTL bar = Grow(map.Map(sample::BoxPt{450, 192, 480, 292}), -kTolerancePx);
  // Half grey is dithered: some of the box black, not all of it.
  const std::size_t black = grey[0].BlackIn(box);
  EXPECT_GT(black, static_cast<std::size_t>(Area(box)) / 4);
  EXPECT_LT(black, static_cast<std::size_t>(Area(box)) * 3 / 4);
  std::size_t differing = 0;
  for (LONG y = box.top; y < box.bottom; ++y) {
    for (LONG x = box.left; x < box.right; ++x) differing += grey[0].at(x, y) != colour[0].at(x, y) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u) << "the box's rows in 8-bit grey and in 24-bit colour print alike";
  EXPECT_EQ(grey[0].BlackIn(bar), 0u);
  EXPECT_GT(colour[0].BlackIn(bar), 0u) << "the red bar prints";
}

TEST(FaxprintDocumentEndToEnd, TextLetterHasInkOnItsRowsAndNoneInItsMargins) {
  platform::testing::TempMachineRoot root;
  std::ifstream in(SAMPLE_LETTER, std::ios::binary);
  const std::string letter((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(letter.empty());

  auto sheets = PrintToDefaultDevice(SAMPLE_LETTER);
  std::string error;
  auto frame = MeasureText(DefaultDevice(), error);
  ASSERT_TRUE(frame) << error;
  const auto pages = LayOutText(platform::Utf8ToUtf16(letter), frame->grid);
  ASSERT_EQ(pages.size(), 2u);  // the letter's form feed
  ASSERT_EQ(sheets.size(), pages.size());

  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const Sheet& sheet = sheets[p];
    const LONG left = kOriginX + frame->left_px;
    const LONG top = kOriginY + frame->top_px;
    const LONG right = left + static_cast<LONG>(frame->grid.columns) * frame->advance_px;
    const LONG bottom = top + static_cast<LONG>(frame->grid.rows) * frame->line_px;
    const RECTL whole{0, 0, static_cast<LONG>(sheet.width), static_cast<LONG>(sheet.height)};
    // All the ink is inside the margins.
    EXPECT_GT(sheet.BlackIn(whole), 0u);
    EXPECT_EQ(sheet.BlackIn(whole), sheet.BlackIn(RECTL{left, top, right, bottom}));

    // Ink on each row that has text, within its cells; none on empty rows.
    std::vector<std::size_t> cells_of_row(frame->grid.rows, 0);
    for (const auto& line : pages[p].lines) cells_of_row[line.row] = line.text.size();
    for (std::size_t row = 0; row < frame->grid.rows; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const LONG row_top = top + static_cast<LONG>(row) * frame->line_px;
      const RECTL band{left, row_top, right, row_top + frame->line_px};
      if (cells_of_row[row] == 0) {
        EXPECT_EQ(sheet.BlackIn(band), 0u);
        continue;
      }
      const LONG text_right = left + static_cast<LONG>(cells_of_row[row]) * frame->advance_px;
      EXPECT_GT(sheet.BlackIn(RECTL{left, row_top, text_right, band.bottom}), 0u);
      EXPECT_EQ(sheet.BlackIn(RECTL{text_right + 1, row_top, right, band.bottom}), 0u);
    }
  }
}

TEST(FaxprintDocumentEndToEnd, FilesThatCannotPrintMakeNoJob) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  const auto truncated = folder.path() / "truncated.pdf";
  const std::string sample = sample::MakeSamplePdf(1);
  std::ofstream(truncated, std::ios::binary) << sample.substr(0, 40);
  auto printed = RunProgram({FAXPRINT_PROGRAM, truncated.string()});
  EXPECT_EQ(printed.exit_code, 1);
  EXPECT_NE(printed.errors.find("truncated.pdf: not a readable PDF file"), std::string::npos) << printed.errors;
  EXPECT_FALSE(std::filesystem::exists(root.path() / "devsim"));
}

}  // namespace
}  // namespace faxprint
