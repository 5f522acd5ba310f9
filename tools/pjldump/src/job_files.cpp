// DumpJob: a parsed job's lines and pages decoded and written as files.
#include "pjldump/job_files.h"

#include <algorithm>
#include <span>
#include <variant>
#include <string_view>

#include "pjldump/page_image.h"

namespace pjldump {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One run over a job's blocks, counting pages and decoded bytes over the
// whole job. Each page is written before the next one is decoded.
class JobDumper {
 public:
  JobDumper(const ParsedJob& job, const OutputFolder* folder, const DumpLimits& limits)
      : job_(job), folder_(folder), limits_(limits) {}

  JobDump Run() {
    std::string lines_text;
    for (const auto& line : job_.Lines()) {
      dump_.lines.push_back(EscapeLineText(line.text));
      lines_text += dump_.lines.back() + "\n";
    }
    if (!Save("lines.txt", AsBytes(lines_text))) return std::move(dump_);
    for (const auto& item : job_.items) {
      const auto* block = std::get_if<PageBlock>(&item);
      if (block) DumpBlock(*block);
      if (stopped_) break;
    }
    return std::move(dump_);
  }

 private:
  bool Save(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (!folder_) return true;
    std::string error;
    if (folder_->Write(name, bytes, error)) return true;
    dump_.errors.push_back(std::move(error));
    return false;
  }

  // Before each page is decoded: the job's limits, the next page counted in.
  bool Admit(std::uint32_t width_px, std::uint32_t height_px) {
    const std::size_t next = page_number_ + 1;
    const std::uint64_t bytes = ((std::uint64_t{width_px} + 7) / 8) * height_px;
    std::string reached;
    if (page_number_ >= limits_.max_pages) {
      reached = "the job has more than " + std::to_string(limits_.max_pages) + " pages";
    } else if (bytes > limits_.max_decoded_bytes - std::min(decoded_bytes_, limits_.max_decoded_bytes)) {
      reached = "the job's pages decode to more than " + std::to_string(limits_.max_decoded_bytes) + " bytes";
    } else if (limits_.deadline && std::chrono::steady_clock::now() >= *limits_.deadline) {
      reached = "the job took longer than its time to decode";
    }
    if (reached.empty()) {
      decoded_bytes_ += bytes;
      return true;
    }
    dump_.errors.push_back(reached + ": page " + std::to_string(next) + " and those after it are not decoded");
    stopped_ = true;
    return false;
  }

  void DumpBlock(const PageBlock& block) {
    // A TIFF-file body is kept as it came before its pages are taken apart.
    if (block.kind == PageKind::kRawTiff && !Save("job-body.tif", block.data)) return;

    const std::size_t first_listed = dump_.pages.size();
    std::size_t index = 0;
    bool written = true;
    PageVisitor visitor;
    visitor.admit = [&](std::uint32_t width_px, std::uint32_t height_px) { return Admit(width_px, height_px); };
    visitor.take = [&](Bitmap page) {
      ++page_number_;
      dump_.pages.push_back(DumpedPage{page_number_, block.kind, index++, 1, block.data.size(), page.width_px,
                                       page.height_px, block.settings.resolution_dpi});
      written = !folder_ || WritePageFiles(block, page);
      return written;
    };
    auto walked = ForEachPageOfBlock(block, visitor);
    // Only the walk's end tells how many pages the block held.
    for (std::size_t i = first_listed; i < dump_.pages.size(); ++i) dump_.pages[i].pages_in_block = index;
    if (walked.ok() || !written) return;

    ++page_number_;
    // The bytes as they came are still worth keeping to look at.
    if (block.kind == PageKind::kTifData) Save(PageFileName(page_number_, "tif"), block.data);
    dump_.errors.push_back("page " + std::to_string(page_number_) + " (" + std::string(PageKindName(block.kind)) +
                           " at offset " + std::to_string(block.data_offset) + "): " + walked.error);
  }

  // A TIFDATA or PICDATA page keeps its own coding (the bytes as they are,
  // or the MMR wrapped); a page of a multi-page body is encoded on its own.
  // A form too large to write back leaves the page as it came, and a note.
  bool WritePageFiles(const PageBlock& block, const Bitmap& page) {
    const bool in_body = block.kind == PageKind::kRawTiff;
    const std::string kept_in = in_body ? "job-body.tif" : PageFileName(page_number_, "tif");
    auto tiff = in_body ? EncodeBitmapAsTiff(page, block.settings.resolution_dpi) : PageBlockAsTiff(block);
    if (!tiff.ok()) {
      if (!in_body) {
        dump_.errors.push_back("page " + std::to_string(page_number_) + ": " + tiff.error);
        return false;
      }
      Note("TIFF", tiff.error, kept_in);
    } else if (!Save(PageFileName(page_number_, "tif"), *tiff.value)) {
      return false;
    }
    auto png = EncodePagePng(page);
    if (!png.ok()) {
      Note("PNG", png.error, kept_in);
      return true;
    }
    return Save(PageFileName(page_number_, "png"), *png.value);
  }

  void Note(std::string_view form, const std::string& why, const std::string& kept_in) {
    dump_.notes.push_back("page " + std::to_string(page_number_) + " decoded but is too large to write back as " +
                          std::string(form) + " (" + why + "); kept as received in " + kept_in);
  }

  const ParsedJob& job_;
  const OutputFolder* folder_;
  const DumpLimits& limits_;
  std::size_t page_number_ = 0;
  std::uint64_t decoded_bytes_ = 0;
  bool stopped_ = false;
  JobDump dump_;
};

}  // namespace

JobDump DumpJob(const ParsedJob& job, const OutputFolder* folder, const DumpLimits& limits) {
  return JobDumper(job, folder, limits).Run();
}

std::string DescribePage(const DumpedPage& page) {
  std::string text = "page " + std::to_string(page.number) + ": " + std::string(PageKindName(page.kind));
  if (page.pages_in_block > 1) {
    text += " page " + std::to_string(page.index_in_block + 1) + " of " + std::to_string(page.pages_in_block);
  }
  text += ", " + std::to_string(page.block_bytes) + " bytes, " + std::to_string(page.width_px) + " x " +
          std::to_string(page.height_px) + " px, ";
  text += page.resolution_dpi ? std::to_string(*page.resolution_dpi) + " dpi" : std::string("resolution not set");
  return text;
}

}  // namespace pjldump
