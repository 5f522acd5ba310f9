// faxprint's whole job to devsim: a 3-page PBM of asymmetric patterns
// printed to the embedded default device; the job's PJL header lines read
// back by the pjl_parser library, each page decoded by libtiff and compared
// with the input placed on the sheet as the driver's geometry says; and a
// job cancelled through the spooler delivers nothing. Needs a Harlune.so
// that renders (NORVANE_DRIVER_RENDERS).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "caddow/settings_records.h"
#include "image_pages.h"
#include "job_sheets.h"
#include "page_fit.h"
#include "pjldump/pjl_parser.h"
#include "platform/gdi/journal.h"
#include "platform/spooler/spooler.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;
using testing::DecodeSheet;
using testing::JobFolderOf;

using testing::kOriginX;
using testing::kOriginY;

// The source pixel under each of `destination` pixels as the driver's
// scaler steps (integer stepping, no filtering): reducing, every pixel takes
// the source pixel the running error has reached; enlarging, each source
// pixel repeats the quotient, once more whenever the remainders add up to a
// whole source length. Columns and rows step alike.
std::vector<LONG> DriverSteps(LONG source, LONG destination) {
  std::vector<LONG> steps;
  if (destination < source) {
    const LONG quotient = source / destination, remainder = source % destination;
    LONG error = remainder, at = 0;
    for (LONG k = 0; k < destination; ++k) {
      steps.push_back(at);
      error += remainder;
      at += quotient;
      if (error >= destination) {
        error -= destination;
        at += 1;
      }
    }
    return steps;
  }
  const LONG quotient = destination / source, remainder = destination % source;
  LONG error = remainder, repeats = quotient;
  for (LONG i = 0; i < source; ++i) {
    steps.insert(steps.end(), static_cast<std::size_t>(repeats), i);
    error += remainder;
    repeats = quotient;
    if (error >= source) {
      error -= source;
      repeats += 1;
    }
  }
  return steps;
}

std::filesystem::path MakeSample(const std::filesystem::path& folder) {
  auto path = folder / "sample.pbm";
  EXPECT_EQ(RunProgram({SAMPLE_MAKER, path.string()}).exit_code, 0);
  return path;
}

TEST(FaxprintEndToEnd, DeliversEveryPageWhereTheDriverPlacesIt) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  auto sample = MakeSample(folder.path());
  auto input = ReadImageFile(sample);
  ASSERT_TRUE(input.ok()) << input.error;
  ASSERT_EQ(input.pages.size(), 3u);

  auto printed = RunProgram({FAXPRINT_PROGRAM, sample.string()});
  ASSERT_EQ(printed.exit_code, 0) << printed.errors;
  auto job = JobFolderOf(printed.output);
  ASSERT_FALSE(job.empty()) << printed.output;

  // The header lines, read from the stored stream by the independent parser.
  auto stream = testing::ReadJobStream(job);
  auto parsed = pjldump::ParseJobStream(stream);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "RESOLUTION"), "200");
  EXPECT_EQ(pjldump::FindSetValue(*parsed.value, "PAPER"), "LETTER");
  std::ifstream lines_file(job / "lines.txt");
  std::string lines((std::istreambuf_iterator<char>(lines_file)), std::istreambuf_iterator<char>());
  EXPECT_NE(lines.find("@PJL ENTER LANGUAGE"), std::string::npos) << lines;
  EXPECT_NE(lines.find("@PJL JOB NAME = \"sample.pbm\""), std::string::npos) << lines;

  // The printable page as the driver describes it, to fit the images on.
  auto dc = platform::gdi::JournalRecorder::Open(u"Norvane Fax", {});
  ASSERT_NE(dc, nullptr);
  const GDIINFO device = dc->gdi_info();
  dc.reset();

  for (std::size_t page = 0; page < 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    char name[32];
    std::snprintf(name, sizeof name, "page-%03zu.tif", page + 1);
    auto sheet = DecodeSheet(job / name);
    ASSERT_TRUE(sheet);
    const auto& image = input.pages[page];
    RECTL fit = FitOnPage(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                          device.ulHorzRes, device.ulVertRes);
    // The driver's own scaler makes the image the fitted size. Outside the
    // image the sheet is white.
    const auto columns = DriverSteps(image.width, fit.right);
    const auto rows = DriverSteps(image.height, fit.bottom);
    ASSERT_EQ(columns.size(), static_cast<std::size_t>(fit.right));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(fit.bottom));
    std::size_t wrong = 0;
    for (LONG y = 0; y < static_cast<LONG>(sheet->height); ++y) {
      for (LONG x = 0; x < static_cast<LONG>(sheet->width); ++x) {
        LONG px = x - kOriginX;
        LONG py = y - kOriginY;
        int expected = 0;
        const LONG kept_columns = static_cast<LONG>(sheet->width) - 2 * kOriginX;
        if (px >= 0 && py >= 0 && px < fit.right && py < fit.bottom && px < kept_columns) {
          expected = testing::PagePixel(image, columns[static_cast<std::size_t>(px)], rows[static_cast<std::size_t>(py)]);
        }
        if (sheet->at(x, y) != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(FaxprintEndToEnd, CancelledJobDeliversNothing) {
  platform::testing::TempMachineRoot root;
  platform::testing::TempFolder folder;
  auto sample = MakeSample(folder.path());
  // The job is cancelled as soon as the spooler holds it; a large document
  // at 600 dpi keeps it in the spooler long enough.
  std::atomic<bool> done{false};
  std::atomic<bool> cancelled{false};
  std::thread canceller([&] {
    while (!done && !cancelled) {
      HANDLE printer = nullptr;
      std::u16string name = u"Norvane Fax";
      PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
      if (OpenPrinterW(name.data(), &printer, &defaults)) {
        JOB_INFO_1W jobs[4]{};
        DWORD needed = 0, count = 0;
        if (EnumJobsW(printer, 0, 4, 1, reinterpret_cast<LPBYTE>(jobs), sizeof jobs, &needed, &count) && count > 0) {
          cancelled = SetJobW(printer, jobs[0].JobId, 0, nullptr, JOB_CONTROL_CANCEL) != FALSE;
        }
        ClosePrinter(printer);
      }
      std::this_thread::yield();
    }
  });
  std::vector<std::string> args = {FAXPRINT_PROGRAM, "--dpi", "600"};
  for (int copy = 0; copy < 10; ++copy) args.push_back(sample.string());
  auto printed = RunProgram(args);
  done = true;
  canceller.join();
  ASSERT_TRUE(cancelled.load());
  EXPECT_NE(printed.exit_code, 0);
  // devsim stored no job.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(root.path() / "devsim", ignored)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("job-")) << entry.path();
  }
}

}  // namespace
}  // namespace faxprint
