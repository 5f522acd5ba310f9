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
// Exit status: 0 for a well-formed job whose pages all decode, 1 for a
// malformed stream, a page that does not decode or a file that cannot be
// read or written (the message, with the byte offset, on standard error),
// 2 for a usage error.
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

#include "output_folder.h"
#include "pjldump/page_image.h"
#include "pjldump/pjl_parser.h"

namespace pjldump::program {
namespace {

constexpr int kExitWellFormed = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage = "usage: pjldump [--out DIR] FILE\n";
// A job stream larger than this is not one the driver makes.
constexpr std::uintmax_t kMaxStreamBytes = 1ull << 31;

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

std::string DescribePage(std::size_t number, const PageBlock& block, const Bitmap& page, std::size_t index,
                         std::size_t count) {
  std::string text = "page " + std::to_string(number) + ": " + std::string(PageKindName(block.kind));
  if (count > 1) text += " page " + std::to_string(index + 1) + " of " + std::to_string(count);
  text += ", " + std::to_string(block.data.size()) + " bytes, " + std::to_string(page.width_px) + " x " +
          std::to_string(page.height_px) + " px, ";
  text += block.settings.resolution_dpi ? std::to_string(*block.settings.resolution_dpi) + " dpi"
                                        : std::string("resolution not set");
  return text;
}

// One run over a parsed job: prints it and, with an output folder, writes it.
class JobDump {
 public:
  JobDump(const ParsedJob& job, const std::optional<OutputFolder>& folder) : job_(job), folder_(folder) {}

  bool Run() {
    if (folder_ && !folder_->Create(error_)) return Report();
    std::string lines_text;
    for (const auto& line : job_.Lines()) {
      const std::string shown = EscapeLineText(line.text);
      std::cout << shown << '\n';
      lines_text += shown + "\n";
    }
    if (!Save("lines.txt", AsBytes(lines_text))) return Report();
    bool all_pages = true;
    for (const auto& block : job_.Pages()) all_pages = DumpBlock(block) && all_pages;
    std::cout.flush();
    return all_pages;
  }

 private:
  static std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }

  bool Report() {
    std::cerr << "pjldump: " << error_ << '\n';
    return false;
  }

  bool Save(std::string_view name, std::span<const std::uint8_t> bytes) {
    return !folder_ || folder_->Write(name, bytes, error_);
  }

  bool DumpBlock(const PageBlock& block) {
    auto pages = DecodePageBlock(block);
    if (!pages.ok()) {
      ++page_number_;
      // The bytes as they came are still worth keeping to look at.
      if (block.kind == PageKind::kTifData && !Save(PageFileName(page_number_, "tif"), block.data)) Report();
      error_ = "page " + std::to_string(page_number_) + " (" + std::string(PageKindName(block.kind)) +
               " at offset " + std::to_string(block.data_offset) + "): " + pages.error;
      return Report();
    }
    if (block.kind == PageKind::kRawTiff && !Save("job-body.tif", block.data)) return Report();

    const std::size_t count = pages.value->size();
    for (std::size_t index = 0; index < count; ++index) {
      const Bitmap& page = (*pages.value)[index];
      ++page_number_;
      std::cout << DescribePage(page_number_, block, page, index, count) << '\n';
      if (folder_ && !WritePageFiles(block, page)) return Report();
    }
    return true;
  }

  // A TIFDATA or PICDATA page keeps its own coding (the bytes as they are,
  // or the MMR wrapped); a page of a multi-page body is encoded on its own.
  bool WritePageFiles(const PageBlock& block, const Bitmap& page) {
    auto tiff = block.kind == PageKind::kRawTiff ? EncodeBitmapAsTiff(page, block.settings.resolution_dpi)
                                                 : PageBlockAsTiff(block);
    auto png = EncodePagePng(page);
    if (!tiff.ok() || !png.ok()) {
      error_ = "page " + std::to_string(page_number_) + ": " + (tiff.ok() ? png.error : tiff.error);
      return false;
    }
    return Save(PageFileName(page_number_, "tif"), *tiff.value) && Save(PageFileName(page_number_, "png"), *png.value);
  }

  const ParsedJob& job_;
  const std::optional<OutputFolder>& folder_;
  std::size_t page_number_ = 0;
  std::string error_;
};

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
  return JobDump(*job.value, folder).Run() ? kExitWellFormed : kExitFailed;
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
