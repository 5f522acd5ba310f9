// pjldump: lists the lines and pages of a PJL job stream, and with --out
// writes them as files.
//
//   pjldump [--out DIR] FILE
//
// Standard output: every line of the job (escaped, one per output line), then
// one line per page: its number, kind, byte count, size in pixels and the
// resolution in force. With --out DIR: lines.txt (the same lines), and for
// each page page-NNN.tif and page-NNN.png; a TIFF-file job's body is also
// kept whole as job-body.tif.
//
// Pages are decoded and written one at a time, within the job limits of
// pjldump/job_files.h and kJobTimeLimit. A page too large to write back is
// kept as it came, with a "note:" on standard error.
//
// Exit status: 0 for a well-formed job whose pages all decode, 1 for a
// malformed stream, a page that does not decode, a job limit reached or a
// file that cannot be read or written (the message, with the byte offset,
// on standard error), 2 for a usage error.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pjldump/job_files.h"
#include "pjldump/output_folder.h"
#include "pjldump/pjl_parser.h"

namespace pjldump::program {
namespace {

constexpr int kExitWellFormed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage = "usage: pjldump [--out DIR] FILE\n";
// A job stream larger than this is not one the driver makes.
constexpr std::uintmax_t kMaxStreamBytes = 1ull << 31;
// No job takes longer than this to take apart.
constexpr std::chrono::minutes kJobTimeLimit{10};

struct Options {
  std::optional<std::filesystem::path> out;
  std::filesystem::path input;
};

std::optional<Options> ParseArguments(std::span<char* const> args, std::string& error) {
  Options options;
  bool have_input = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--out") {
      if (i + 1 == args.size()) {
        error = "--out needs a folder";
        return std::nullopt;
      }
      options.out = args[++i];
    } else if (arg.starts_with("--out=")) {
      options.out = std::string(arg.substr(6));
    } else if (arg.size() > 1 && arg.starts_with("-")) {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    } else if (have_input) {
      error = "more than one FILE";
      return std::nullopt;
    } else {
      options.input = std::string(arg);
      have_input = true;
    }
  }
  if (!have_input) {
    error = "no FILE";
    return std::nullopt;
  }
  if (options.out && options.out->empty()) {
    error = "--out needs a folder";
    return std::nullopt;
  }
  return options;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  if (code) {
    error = "cannot read " + path.string() + ": " + code.message();
    return false;
  }
  if (size > kMaxStreamBytes) {
    error = path.string() + " is too large for a job stream";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  bytes.resize(static_cast<std::size_t>(size));
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    error = "cannot read " + path.string();
    return false;
  }
  return true;
}

// Prints the job's lines and pages and, with an output folder, writes them.
bool DumpAndReport(const ParsedJob& job, const std::optional<OutputFolder>& folder) {
  std::string error;
  if (folder && !folder->Create(error)) {
    std::cerr << "pjldump: " << error << '\n';
    return false;
  }
  DumpLimits limits;
  limits.deadline = std::chrono::steady_clock::now() + kJobTimeLimit;
  const JobDump dump = DumpJob(job, folder ? &*folder : nullptr, limits);
  for (const auto& line : dump.lines) std::cout << line << '\n';
  for (const auto& page : dump.pages) std::cout << DescribePage(page) << '\n';
  std::cout.flush();
  for (const auto& message : dump.errors) std::cerr << "pjldump: " << message << '\n';
  for (const auto& note : dump.notes) std::cerr << "pjldump: note: " << note << '\n';
  return dump.ok();
}

int Run(std::span<char* const> args) {
  std::string error;
  auto options = ParseArguments(args, error);
  if (!options) {
    std::cerr << "pjldump: " << error << '\n' << kUsage;
    return kExitUsage;
  }
  std::vector<std::uint8_t> stream;
  if (!ReadWholeFile(options->input, stream, error)) {
    std::cerr << "pjldump: " << error << '\n';
    return kExitFailed;
  }
  auto job = ParseJobStream(stream);
  if (!job.ok()) {
    std::cerr << "pjldump: " << options->input.string() << ": " << DescribeParseError(job.error) << '\n';
    return kExitFailed;
  }
  std::optional<OutputFolder> folder;
  if (options->out) folder.emplace(*options->out);
  return DumpAndReport(*job.value, folder) ? kExitWellFormed : kExitFailed;
}

}  // namespace
}  // namespace pjldump::program

int main(int argc, char** argv) {
  try {
    return pjldump::program::Run(std::span<char* const>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
  } catch (const std::exception& e) {
    std::cerr << "pjldump: " << e.what() << '\n';
    return 1;
  }
}
