// pjldump run as a program, as devsim's operators and the end-to-end tests run it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "job_stream_builder.h"
#include "run_program.h"
#include "temp_folder.h"

namespace pjldump {
namespace {

using platform::testing::ProgramResult;
using platform::testing::RunProgram;
using platform::testing::TempFolder;
using testing::Bytes;
using testing::MakeSampleJob;
using testing::ReadFileBytes;

std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::filesystem::path folder(std::string(rest.substr(0, colon)));
    if (::access((folder / program).c_str(), X_OK) == 0) return true;
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return false;
}

TEST(PjldumpProgram, PrintsAndWritesTheLinesAndPagesOfAJob) {
  const auto sample = MakeSampleJob();
  TempFolder folder;
  const auto input = folder.path() / "job.pjl";
  const auto out = folder.path() / "out" / "job";  // parents are made too
  testing::WriteFileBytes(input, sample.stream);

  const ProgramResult run = RunProgram({PJLDUMP_PROGRAM, "--out", out.string(), input.string()});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  EXPECT_EQ(run.errors, "");

  std::string lines;
  for (const auto& line : sample.lines) lines += line + "\n";
  const std::string pages = "page 1: TIFDATA, " + std::to_string(sample.tif_bytes.size()) +
                            " bytes, 203 x 97 px, 200 dpi\n" + "page 2: PICDATA, " +
                            std::to_string(sample.mmr_bytes.size()) + " bytes, 130 x 61 px, 400 dpi\n";
  EXPECT_EQ(run.output, lines + pages);
  EXPECT_EQ(ReadText(out / "lines.txt"), lines);

  EXPECT_EQ(ReadFileBytes(out / "page-001.tif"), sample.tif_bytes);
  const Bitmap* wanted[] = {&sample.tif_page, &sample.pic_page};
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE(page);
    const std::string stem = page == 1 ? "page-001" : "page-002";
    auto tiff = testing::ReadTiffFile(out / (stem + ".tif"));
    ASSERT_TRUE(tiff.has_value());
    ASSERT_EQ(tiff->pages.size(), 1u);
    EXPECT_EQ(tiff->pages[0], *wanted[page - 1]);
    auto png = testing::ReadPng(ReadFileBytes(out / (stem + ".png")));
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(*png, *wanted[page - 1]);
  }
}

TEST(PjldumpProgram, SplitsATiffFileJobIntoItsPages) {
  const std::vector<Bitmap> pages = {testing::MakePattern(50, 20, 1), testing::MakePattern(33, 44, 2)};
  const Bytes body = testing::WriteG4Tiff(pages);
  testing::JobStreamBuilder builder;
  builder.Begin().Line("@PJL ENTER LANGUAGE = GDIF").Line("@PJL SET RESOLUTION = 300").Raw(body).End();
  TempFolder folder;
  const auto input = folder.path() / "job.pjl";
  testing::WriteFileBytes(input, builder.bytes());

  const ProgramResult run = RunProgram({PJLDUMP_PROGRAM, "--out", folder.path().string(), input.string()});
  ASSERT_EQ(run.exit_code, 0) << run.errors;
  const std::string size = std::to_string(body.size());
  EXPECT_EQ(run.output, "@PJL \n@PJL ENTER LANGUAGE = GDIF\n@PJL SET RESOLUTION = 300\n@PJL EOJ\n"
                     "page 1: TIFF body page 1 of 2, " + size + " bytes, 50 x 20 px, 300 dpi\n"
                     "page 2: TIFF body page 2 of 2, " + size + " bytes, 33 x 44 px, 300 dpi\n");
  EXPECT_EQ(ReadFileBytes(folder.path() / "job-body.tif"), body) << "the body is kept as it came";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string stem = "page-00" + std::to_string(i + 1);
    auto tiff = testing::ReadTiffFile(folder.path() / (stem + ".tif"));
    ASSERT_TRUE(tiff.has_value());
    ASSERT_EQ(tiff->pages.size(), 1u) << "each page in a file of its own";
    EXPECT_EQ(tiff->pages[0], pages[i]);
    EXPECT_EQ(testing::ReadPng(ReadFileBytes(folder.path() / (stem + ".png"))), pages[i]);
  }
}

TEST(PjldumpProgram, ItsWrappedPicDataPageDecodesWithTiffcp) {
  if (!OnPath("tiffcp")) GTEST_SKIP() << "tiffcp (libtiff-tools) is not installed";
  const auto sample = MakeSampleJob();
  TempFolder folder;
  const auto input = folder.path() / "job.pjl";
  testing::WriteFileBytes(input, sample.stream);
  ASSERT_EQ(RunProgram({PJLDUMP_PROGRAM, "--out=" + folder.path().string(), input.string()}).exit_code, 0);

  // tiffcp decodes the G4 strip and writes it uncompressed.
  const auto plain = folder.path() / "plain.tif";
  const auto wrapped = folder.path() / "page-002.tif";
  const ProgramResult copy = RunProgram({"tiffcp", "-c", "none", wrapped.string(), plain.string()});
  ASSERT_EQ(copy.exit_code, 0) << copy.errors;
  auto tiff = testing::ReadTiffFile(plain);
  ASSERT_TRUE(tiff.has_value());
  ASSERT_EQ(tiff->pages.size(), 1u);
  EXPECT_EQ(tiff->pages[0], sample.pic_page);
}

TEST(PjldumpProgram, ExitsWithOneOnAMalformedStreamAndTwoOnUsage) {
  TempFolder folder;
  const auto malformed = folder.path() / "malformed.pjl";
  std::string text = std::string(testing::kUel) + "@PJL \r\n@PJL SET GDILENGTH = 9\r\nTIFDATA[abc]\r\n";
  testing::WriteFileBytes(malformed, Bytes(text.begin(), text.end()));
  const auto undecodable = folder.path() / "undecodable.pjl";
  testing::JobStreamBuilder builder;
  builder.Begin().Line("@PJL SET PAPERWIDTH = 8").Line("@PJL SET PAPERLENGTH = 8").Page("PICDATA[", Bytes{0x00}).End();
  testing::WriteFileBytes(undecodable, builder.bytes());

  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string_view err;
  };
  const Case cases[] = {
      {"malformed", {malformed.string()}, 1, "offset 16: GDILENGTH is larger than the bytes that remain"},
      {"undecodable page", {undecodable.string()}, 1, "page 1 (PICDATA at offset"},
      {"missing file", {(folder.path() / "none.pjl").string()}, 1, "cannot read"},
      {"no file", {}, 2, "usage: pjldump [--out DIR] FILE"},
      {"two files", {malformed.string(), malformed.string()}, 2, "more than one FILE"},
      {"unknown option", {"--verbose", malformed.string()}, 2, "unknown option --verbose"},
      {"--out without a folder", {malformed.string(), "--out"}, 2, "--out needs a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {PJLDUMP_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult run = RunProgram(argv);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.errors.find(c.err), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace pjldump
