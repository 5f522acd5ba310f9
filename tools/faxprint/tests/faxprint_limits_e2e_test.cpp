// faxprint's job limits on the user's path, through both processes and the
// driver to devsim: what cannot be carried is refused before a job starts,
// and a job past its page limit ends clearly with nothing delivered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pdf_writer.h"
#include "run_program.h"
#include "temp_folder.h"
#include "temp_machine_root.h"

namespace faxprint {
namespace {

using platform::testing::RunProgram;

// A PDF of `pages` empty pages of `side_pt` points square.
std::string SquarePagesPdf(int pages, int side_pt) {
  sample::PdfWriter pdf;
  const int catalog = pdf.Reserve();
  const int tree = pdf.Reserve();
  std::string kids;
  for (int i = 0; i < pages; ++i) {
    const int stream = pdf.Add(sample::PdfWriter::StreamBody("0 g 10 10 50 50 re f\n"));
    const int page = pdf.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(side_pt) + " " +
                             std::to_string(side_pt) + "] /Contents " + std::to_string(stream) + " 0 R >>");
    kids += std::to_string(page) + " 0 R ";
  }
  pdf.Set(catalog, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  return pdf.Finish(catalog);
}

struct LimitCase {
  const char* name;
  const char* file;
  std::string content;
  std::vector<std::string> options;
  const char* error_part;  // empty: the job prints
};

TEST(FaxprintLimitsEndToEnd, RefusesWhatCannotBeCarriedAndEndsAJobAtItsPageLimit) {
  const LimitCase cases[] = {
      {"a 60 inch page at 400 dpi", "huge.pdf", SquarePagesPdf(1, 60 * 72), {"--dpi", "400"},
       "page 1 is empty or too large for 400 x 400 dpi: a page is rendered at most 65535 pixels a side"},
      {"a PDF of more pages than the limit", "three.pdf", SquarePagesPdf(3, 612), {"--max-pages", "2"},
       "the job has more than 2 pages (--max-pages): the documents have 3"},
      {"a text that lays out past the limit", "three.txt", "one\fthree\ffour\n", {"--max-pages=2"},
       "the job has more than 2 pages (--max-pages); it was cancelled"},
      {"a text of exactly the limit", "two.txt", "one\ftwo\n", {"--max-pages", "2"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    platform::testing::TempFolder folder;
    const auto file = folder.path() / c.file;
    std::ofstream(file, std::ios::binary) << c.content;
    std::vector<std::string> command = {FAXPRINT_PROGRAM};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back(file.string());
    const auto printed = RunProgram(command);
    if (std::string(c.error_part).empty()) {
      EXPECT_EQ(printed.exit_code, 0) << printed.errors;
      EXPECT_NE(printed.output.find("2 pages printed"), std::string::npos) << printed.output;
      continue;
    }
    EXPECT_EQ(printed.exit_code, 1) << printed.output;
    EXPECT_NE(printed.errors.find(c.error_part), std::string::npos) << printed.errors;
    EXPECT_FALSE(std::filesystem::exists(root.path() / "devsim" / "job-0001")) << "nothing is delivered";
  }
}

}  // namespace
}  // namespace faxprint
