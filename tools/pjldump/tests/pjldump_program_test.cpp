// pjldump run as a program, as devsim's operators and the end-to-end tests run it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "job_stream_builder.h"

namespace pjldump {
namespace {

using testing::Bytes;
using testing::MakeSampleJob;
using testing::ReadFileBytes;
using testing::TempFolder;

struct RunResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const std::filesystem::path& path) {
  const Bytes bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs `program args...` with its output in files of `folder`; waits for it.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args, const TempFolder& folder) {
  const auto out_path = folder.path() / "stdout.txt";
  const auto err_path = folder.path() / "stderr.txt";
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadText(out_path);
  result.err = ReadText(err_path);
  return result;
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

  const RunResult run = RunProgram(PJLDUMP_PROGRAM, {"--out", out.string(), input.string()}, folder);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string lines;
  for (const auto& line : sample.lines) lines += line + "\n";
  const std::string pages = "page 1: TIFDATA, " + std::to_string(sample.tif_bytes.size()) +
                            " bytes, 203 x 97 px, 200 dpi\n" + "page 2: PICDATA, " +
                            std::to_string(sample.mmr_bytes.size()) + " bytes, 130 x 61 px, 400 dpi\n";
  EXPECT_EQ(run.out, lines + pages);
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

  const RunResult run = RunProgram(PJLDUMP_PROGRAM, {"--out", folder.path().string(), input.string()}, folder);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string size = std::to_string(body.size());
  EXPECT_EQ(run.out, "@PJL \n@PJL ENTER LANGUAGE = GDIF\n@PJL SET RESOLUTION = 300\n@PJL EOJ\n"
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
  ASSERT_EQ(RunProgram(PJLDUMP_PROGRAM, {"--out=" + folder.path().string(), input.string()}, folder).exit_code, 0);

  // tiffcp decodes the G4 strip and writes it uncompressed.
  const auto plain = folder.path() / "plain.tif";
  const auto wrapped = folder.path() / "page-002.tif";
  const RunResult copy = RunProgram("tiffcp", {"-c", "none", wrapped.string(), plain.string()}, folder);
  ASSERT_EQ(copy.exit_code, 0) << copy.err;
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
    const RunResult run = RunProgram(PJLDUMP_PROGRAM, c.args, folder);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace pjldump
