// faxprint's document settings through both processes and the driver to
// devsim: N-up jobs of the three-page sample arrive with every page whole,
// scaled into its cell in the order asked; a duplex job bound at the top
// arrives with its back sides turned; paper, resolution and copies reach
// the job's PJL lines and sheets; a setting the driver refuses prints
// nothing. Each sheet devsim stored is decoded by libtiff and each page
// compared with the sample page scaled into the box its frame spans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "default_device.h"
#include "driver_setup/driver_install.h"
#include "driver_setup/fax_queue.h"
#include "image_pages.h"
#include "job_sheets.h"
#include "pjldump/pjl_parser.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;
using testing::Sheet;

// Nearest-neighbour scaling of a page the host and this test do alike
// leaves next to nothing different; a turned, mirrored, cut or other page
// differs in far more of its pixels.
constexpr double kMostMismatch = 0.01;

std::vector<platform::gdi::Bitmap> SamplePages() {
  auto pages = ReadImageFile(SAMPLE_PBM);
  EXPECT_TRUE(pages.ok()) << pages.error;
  EXPECT_EQ(pages.pages.size(), 3u);
  return pages.pages;
}

std::vector<Sheet> Print(const std::vector<std::string>& settings) {
  std::vector<std::string> args = {FAXPRINT_PROGRAM};
  for (const std::string& setting : settings) args.insert(args.end(), {"-o", setting});
  args.push_back(SAMPLE_PBM);
  auto printed = RunProgram(args);
  EXPECT_EQ(printed.exit_code, 0) << printed.errors;
  auto job = testing::JobFolderOf(printed.output);
  EXPECT_FALSE(job.empty()) << printed.output;
  return job.empty() ? std::vector<Sheet>{} : testing::DecodeJobSheets(job);
}

// Cell `cell` of a sheet divided into columns x rows, counted row by row
// from the top left.
RECTL CellOf(const Sheet& sheet, int columns, int rows, int cell) {
  const LONG width = static_cast<LONG>(sheet.width) / columns;
  const LONG height = static_cast<LONG>(sheet.height) / rows;
  const LONG left = width * (cell % columns);
  const LONG top = height * (cell / columns);
  return RECTL{left, top, left + width, top + height};
}

TEST(FaxprintLayoutEndToEnd, NupPlacesEveryPageWholeScaledAndInItsCellInTheOrderAsked) {
  struct Case {
    const char* nup;
    const char* order;
    int columns, rows;
    std::size_t sheets;
    int cells[3];  // the cell of pages 1, 2 and 3 (page 3 on the second sheet with 2-up)
  };
  // The sample's pages are portrait: 2-up puts them side by side on a
  // landscape sheet, 4-up in two rows on a portrait one.
  constexpr Case kCases[] = {
      {"2", "right-then-down", 2, 1, 2, {0, 1, 0}},
      {"2", "left-then-down", 2, 1, 2, {1, 0, 1}},
      {"4", "down-then-right", 2, 2, 1, {0, 2, 1}},
      {"4", "left-then-down", 2, 2, 1, {1, 0, 3}},
  };
  const auto pages = SamplePages();
  ASSERT_EQ(pages.size(), 3u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string("nup=") + c.nup + " nup-order=" + c.order);
    platform::testing::TempMachineRoot root;
    const auto sheets = Print({std::string("nup=") + c.nup, std::string("nup-order=") + c.order});
    ASSERT_EQ(sheets.size(), c.sheets);
    const int per_sheet = c.columns * c.rows;
    std::vector<std::vector<bool>> used(sheets.size(), std::vector<bool>(per_sheet, false));
    for (std::size_t page = 0; page < 3; ++page) {
      SCOPED_TRACE("page " + std::to_string(page + 1));
      const std::size_t at = page / per_sheet;
      const Sheet& sheet = sheets[at];
      const RECTL cell = CellOf(sheet, c.columns, c.rows, c.cells[page]);
      used[at][c.cells[page]] = true;
      auto box = sheet.InkBounds(cell);
      ASSERT_TRUE(box) << "the cell is empty";
      // Scaled to its cell: inside it, and filling most of its height.
      EXPECT_GT(box->left, cell.left);
      EXPECT_GT(box->top, cell.top);
      EXPECT_LT(box->right, cell.right);
      EXPECT_LT(box->bottom, cell.bottom);
      EXPECT_GT(box->bottom - box->top, (cell.bottom - cell.top) * 7 / 10);
      EXPECT_LT(testing::PageMismatch(sheet, *box, pages[page], false), kMostMismatch)
          << "page " << page + 1 << " is not whole and upright in its box";
    }
    for (std::size_t at = 0; at < sheets.size(); ++at) {
      for (int cell = 0; cell < per_sheet; ++cell) {
        if (used[at][cell]) continue;
        EXPECT_EQ(sheets[at].BlackIn(CellOf(sheets[at], c.columns, c.rows, cell)), 0u)
            << "cell " << cell << " of sheet " << at + 1 << " stays white";
      }
    }
  }
}

// The default queue made as faxprint makes it, with a duplex unit among
// the printer's installed options.
void AddQueueWithDuplexUnit() {
  auto installed = driver_setup::InstallDriver(FindBuildPaths().driver_folder);
  ASSERT_TRUE(installed.ok) << installed.error;
  ASSERT_TRUE(platform::AddStandardTcpIpPort(u"127.0.0.1_9", u"127.0.0.1", 9));
  std::string error;
  ASSERT_TRUE(driver_setup::AddFaxQueue(kDefaultQueueName, u"127.0.0.1_9", error)) << error;
  std::u16string name = kDefaultQueueName;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer, &access)) << GetLastError();
  DRVSETTINGS settings{};
  DWORD type = 0, needed = 0;
  std::u16string value = u"PrinterData";
  ASSERT_EQ(GetPrinterDataW(printer, value.data(), &type, reinterpret_cast<LPBYTE>(&settings), sizeof settings, &needed),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_EQ(needed, sizeof settings);
  settings.Blocks.OptDuplexUnit = 1;
  EXPECT_EQ(SetPrinterDataW(printer, value.data(), type, reinterpret_cast<LPBYTE>(&settings), sizeof settings),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(printer);
}

TEST(FaxprintLayoutEndToEnd, DuplexBoundAtTheTopTurnsEveryBackSide) {
  platform::testing::TempMachineRoot root;
  AddQueueWithDuplexUnit();
  const auto pages = SamplePages();
  ASSERT_EQ(pages.size(), 3u);
  const auto sheets = Print({"duplex=on", "binding=top"});
  ASSERT_EQ(sheets.size(), 3u);
  for (std::size_t at = 0; at < sheets.size(); ++at) {
    SCOPED_TRACE("sheet " + std::to_string(at + 1));
    const bool back = at % 2 == 1;
    const Sheet& sheet = sheets[at];
    auto box = sheet.InkBounds({0, 0, static_cast<LONG>(sheet.width), static_cast<LONG>(sheet.height)});
    ASSERT_TRUE(box);
    EXPECT_LT(testing::PageMismatch(sheet, *box, pages[at], back), kMostMismatch)
        << (back ? "a back side is turned by 180 degrees" : "a front side is upright");
  }
}

TEST(FaxprintLayoutEndToEnd, PaperResolutionAndCopiesReachTheDevice) {
  platform::testing::TempMachineRoot root;
  auto printed = RunProgram({FAXPRINT_PROGRAM, "-o", "paper=a4", "-o", "resolution=400", "-o", "copies=3", SAMPLE_PBM});
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  auto job = testing::JobFolderOf(printed.output);
  ASSERT_FALSE(job.empty()) << printed.output;
  auto stream = testing::ReadJobStream(job);
  auto parsed = pjldump::ParseJobStream(stream);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "PAPER"), "A4");
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "RESOLUTION"), "400");
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "COPIES"), "3");
  const auto sheets = testing::DecodeJobSheets(job);
  ASSERT_EQ(sheets.size(), 3u);
  // A4's fax raster at 400 dpi: 864 hundredths of an inch wide.
  EXPECT_EQ(sheets[0].width, 4u * 864u);
}

TEST(FaxprintLayoutEndToEnd, ASettingTheDriverRefusesPrintsNothing) {
  struct Case {
    std::vector<std::string> settings;
    const char* message;
  };
  const Case cases[] = {
      // The default queue has no duplex unit.
      {{"duplex=on"}, "the driver refuses duplex=on with this queue and these settings (it makes it duplex=off)"},
      // Two portrait pages a sheet lie side by side: they cannot go down.
      {{"nup=2", "nup-order=down-then-right"}, "the driver refuses nup-order=down-then-right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform::testing::TempMachineRoot root;
    std::vector<std::string> args = {FAXPRINT_PROGRAM};
    for (const std::string& setting : c.settings) args.insert(args.end(), {"-o", setting});
    args.push_back(SAMPLE_PBM);
    auto printed = RunProgram(args);
    EXPECT_EQ(printed.exit_code, 1);
    EXPECT_NE(printed.errors.find(c.message), std::string::npos) << printed.errors;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(root.path() / "devsim", ignored)) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("job-")) << entry.path();
    }
  }
}

}  // namespace
}  // namespace faxprint
