// A print job for the life-cycle tests: a fax queue in a fresh machine
// root, a spooler job whose bytes land in a file, PDEVs built as
// DrvEnablePDEV would build them, and the job stream parsed and its pages
// decoded by the pjldump parser.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "brimlet/brimlet.h"
#include "driver_hooks.h"
#include "job_state.h"
#include "page_layout.h"
#include "pdev_cell_placement.h"
#include "pdev_registry.h"
#include "pjldump/page_image.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "temp_machine_root.h"
#include "test_printer.h"

namespace harlune::test {

inline constexpr std::size_t kA4Row = 5;
inline constexpr SHORT kDmPaperA4 = 9;

// How a test's PDEV is set up, as the settings would ask.
struct PdevShape {
  LONG nup_choice = 0;
  LONG nup_order = 0;
  bool duplex = false;
  bool cover_sheet = false;
  LONG no_blank_paper_out_mode = 0;
};

struct PdevDeleter {
  void operator()(PDEV* pdev) const { FreePdev(pdev); }
};
using PdevOwner = std::unique_ptr<PDEV, PdevDeleter>;

// One page mark: where the test drew it on the sheet bitmap.
struct Mark {
  int page;
  POINTL at;
};

class SheetJobTest : public ::testing::Test {
 protected:
  static constexpr LONG kMarkPx = 8;

  void SetUp() override {
    ResetJobForNextJob();
    StartSpoolJob();
  }
  void TearDown() override {
    platform::SetWritePrinterFailureForTesting(0, 0);
    TerminateImage(nullptr);
    ResetJobForNextJob();
  }

  // A table case of its own: the last case's spooler job and library job
  // end, and a fresh spooler job starts.
  void NextCase() {
    if (!job_ended_) EndDocPrinter(printer_.handle());
    TerminateImage(nullptr);
    ResetJobForNextJob();
    marks_.clear();
    sheets_.clear();
    StartSpoolJob();
  }

  void StartSpoolJob() {
    output_ = root_.path() / ("job" + std::to_string(++job_number_) + ".out");
    output_name_ = platform::FromPath(output_);
    DOC_INFO_1W doc{};
    doc.pDocName = doc_name_.data();
    doc.pOutputFile = output_name_.data();
    job_id_ = StartDocPrinterW(printer_.handle(), 1, reinterpret_cast<LPBYTE>(&doc));
    job_ended_ = false;
    ASSERT_NE(job_id_, 0u);
  }

  // A PDEV with its own page buffer (with_buffer) on A4 portrait at 200 dpi.
  PDEV* MakePdev(const PdevShape& shape, bool with_buffer = true) {
    PdevOwner owner(NewPdev());
    EXPECT_NE(owner, nullptr);
    PDEV& p = *owner;
    p.printer = printer_.handle();
    const int n = PagesPerSheet(shape.nup_choice);
    const bool sheet_turned = n == 2 || n == 8;
    p.page.document = ComputePageGeometry(kA4Row, false, 200);
    p.page.geometry = ComputePageGeometry(kA4Row, sheet_turned, 200);
    p.sheet_size = SIZEL{p.page.geometry.bitmap_width_px, p.page.geometry.bitmap_height_px};
    p.row_bytes = p.page.geometry.row_bytes;
    CompositionState& c = p.page.composition;
    c.pages_per_sheet = n;
    c.grid = GridFor(n, false);
    c.page_order = PageOrderFor(shape.nup_order, false, 0);
    c.computes_zoom = n > 1;
    c.zoom = n > 1 ? FittingZoom(p, c.grid) : 1000;
    c.duplex = shape.duplex;
    p.settings.Blocks.Nup = shape.nup_choice;
    p.settings.Blocks.NupOrder = shape.nup_order;
    p.settings.Blocks.Duplex = shape.duplex ? 1 : 0;
    p.settings.Blocks.CoverSheet = shape.cover_sheet ? 1 : 0;
    p.settings.Blocks.CoverSheetSource = 2;
    p.devmode.Blocks = p.settings.Blocks;
    p.page.devmode_copy.Blocks = p.settings.Blocks;
    p.devmode.dm.dmPaperSize = kDmPaperA4;
    p.devmode.dm.dmOrientation = 1;
    p.devmode.dm.dmCopies = 1;
    p.devmode.dm.dmDefaultSource = 7;
    p.sheet_switches.no_blank_paper_out_mode = shape.no_blank_paper_out_mode;
    if (with_buffer) {
      const std::size_t bytes = static_cast<std::size_t>(p.page.geometry.bitmap_bytes);
      buffers_.push_back(std::make_unique<BYTE[]>(2 * bytes));
      buffers_.push_back(std::make_unique<BYTE[]>(bytes));
      p.page_bitmap = buffers_[buffers_.size() - 2].get();
      p.stroke_mask = buffers_.back().get();
    }
    surfaces_.push_back(std::make_unique<SURFOBJ>());
    surfaces_.back()->dhpdev = reinterpret_cast<DHPDEV>(owner.get());
    pdevs_.push_back(std::move(owner));
    return pdevs_.back().get();
  }

  // The surface GDI hands the hooks for `pdev`.
  SURFOBJ* SurfaceOf(const PDEV* pdev) {
    for (auto& s : surfaces_) {
      if (s->dhpdev == reinterpret_cast<DHPDEV>(const_cast<PDEV*>(pdev))) return s.get();
    }
    return nullptr;
  }

  // Draws the current page's mark into its cell, as a drawing hook would.
  void DrawMark(PDEV& pdev) {
    const POINTL at = CellOriginOf(pdev, POINTL{60 + 12 * (pdev.page.page_number % 8), 60});
    for (LONG y = at.y; y < at.y + kMarkPx; ++y) {
      for (LONG x = at.x; x < at.x + kMarkPx; ++x) {
        BYTE& b = pdev.page_bitmap[static_cast<std::size_t>(y) * pdev.row_bytes + x / 8];
        b = static_cast<BYTE>(b & ~(0x80 >> (x % 8)));
      }
    }
    marks_.push_back(Mark{pdev.page.page_number, at});
  }

  BOOL StartDoc(PDEV* pdev, DWORD job_id) { return DrvStartDoc(SurfaceOf(pdev), doc_name_.data(), job_id); }

  // One page through DrvStartPage, a mark, DrvSendPage.
  BOOL PrintPage(PDEV* pdev) {
    if (!DrvStartPage(SurfaceOf(pdev))) return FALSE;
    DrawMark(*pdev);
    return DrvSendPage(SurfaceOf(pdev));
  }

  // The bytes the queue's port delivered once the spooler job ended.
  std::vector<std::uint8_t> Delivered() {
    EndDocPrinter(printer_.handle());
    job_ended_ = true;
    std::ifstream in(output_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Parses the delivered job and decodes its sheets.
  void ParseDelivered() {
    stream_ = Delivered();
    auto parsed = pjldump::ParseJobStream(stream_);
    ASSERT_TRUE(parsed.ok()) << pjldump::DescribeParseError(parsed.error);
    job_ = std::move(*parsed.value);
    sheets_.clear();
    for (const auto& block : job_.Pages()) {
      auto pages = pjldump::DecodePageBlock(block);
      ASSERT_TRUE(pages.ok()) << pages.error;
      for (auto& page : *pages.value) sheets_.push_back(std::move(page));
    }
  }

  // Whether the mark of `page` shows on `sheet` (the rows carry the sheet's
  // raster offsets).
  bool MarkShows(const pjldump::Bitmap& sheet, const PDEV& pdev, int page) const {
    const LONG e = pdev.page.geometry.raster_offset_x_px;
    const LONG f = pdev.page.geometry.raster_offset_y_px;
    for (const Mark& m : marks_) {
      if (m.page != page) continue;
      const LONG x = m.at.x + e + kMarkPx / 2;
      const LONG y = m.at.y + f + kMarkPx / 2;
      if (x < 0 || y < 0 || x >= static_cast<LONG>(sheet.width_px) || y >= static_cast<LONG>(sheet.height_px)) return false;
      return sheet.IsBlack(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    }
    return false;
  }

  // The pages whose marks show on each sheet.
  std::vector<std::vector<int>> PagesOnSheets(const PDEV& pdev, int pages) const {
    std::vector<std::vector<int>> out;
    for (const auto& sheet : sheets_) {
      std::vector<int> on;
      for (int page = 1; page <= pages; ++page) {
        if (MarkShows(sheet, pdev, page)) on.push_back(page);
      }
      out.push_back(on);
    }
    return out;
  }

  static bool AllWhite(const pjldump::Bitmap& sheet) {
    return std::all_of(sheet.rows.begin(), sheet.rows.end(), [](std::uint8_t b) { return b == 0; });
  }

  platform::testing::TempMachineRoot root_;
  driver_common::test::TestPrinter printer_{u"Fax"};
  std::filesystem::path output_;
  std::u16string output_name_;
  std::u16string doc_name_ = u"doc";
  DWORD job_id_ = 0;
  int job_number_ = 0;
  bool job_ended_ = false;
  std::vector<PdevOwner> pdevs_;
  std::vector<std::unique_ptr<SURFOBJ>> surfaces_;
  std::vector<std::unique_ptr<BYTE[]>> buffers_;
  std::vector<Mark> marks_;
  std::vector<std::uint8_t> stream_;
  pjldump::ParsedJob job_;
  std::vector<pjldump::Bitmap> sheets_;

 private:
  // The largest zoom at which a page fits one cell, less its margins.
  static LONG FittingZoom(const PDEV& p, NupGrid grid) {
    const LONG margin = 36 * p.page.geometry.r;
    const LONG cell_w = p.page.geometry.paper_width_px / grid.columns - margin;
    const LONG cell_h = p.page.geometry.paper_height_px / grid.rows - margin;
    return std::min(cell_w * 1000 / p.page.document.printable_width_px,
                    cell_h * 1000 / p.page.document.printable_height_px);
  }
};

}  // namespace harlune::test
