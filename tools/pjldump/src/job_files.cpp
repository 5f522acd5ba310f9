// DumpJob: a parsed job's lines and pages decoded and written as files.
#include "pjldump/job_files.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <variant>

#include "pjldump/page_image.h"

namespace pjldump {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One run over a job's blocks, counting pages and decoded bytes over the
// whole job. A page's PNG is encoded on a thread of its own while the next
// page decodes; everything the dump records or writes still happens in page
// order, as if each page were written before the next one is decoded: the
// pending PNG is saved before anything else is recorded or written, and a
// PNG that cannot be saved ends its block as any other page file does.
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
    SavePendingPng();
    return std::move(dump_);
  }

 private:
  // A page's PNG being encoded, and where it goes.
  struct PendingPng {
    const PageBlock* block;
    std::size_t page_number;
    std::string kept_in;
    std::future<Result<std::vector<std::uint8_t>>> png;
  };

  // Saves the pending PNG (or notes why it is not written back); false when
  // its file could not be written.
  bool SavePendingPng() {
    if (!pending_) return true;
    PendingPng pending = std::move(*pending_);
    pending_.reset();
    auto png = pending.png.get();
    if (!png.ok()) {
      Note(pending.page_number, "PNG", png.error, pending.kept_in);
      return true;
    }
    return Save(PageFileName(pending.page_number, "png"), *png.value);
  }

  // Saves the pending PNG before anything else is recorded: false when it
  // is of `block` and could not be written, which ends the block there.
  bool SavePendingPngOf(const PageBlock& block) {
    const bool same_block = pending_ && pending_->block == &block;
    return SavePendingPng() || !same_block;
  }

  bool Save(std::string_view name, std::span<const std::uint8_t> bytes) {
    if (!folder_) return true;
    std::string error;
    if (folder_->Write(name, bytes, error)) return true;
    dump_.errors.push_back(std::move(error));
    return false;
  }

  // Before each page is decoded: the job's limits, the next page counted in.
  bool Admit(const PageBlock& block, std::uint32_t width_px, std::uint32_t height_px) {
    const std::size_t next = page_number_ + 1;
    const std::uint64_t bytes = DecodedBytes(width_px, height_px);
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
      last_admitted_bytes_ = bytes;
      return true;
    }
    // A page of this block whose PNG could not be written ended the block
    // before this page was ever asked for.
    if (!SavePendingPngOf(block)) return false;
    dump_.errors.push_back(reached + ": page " + std::to_string(next) + " and those after it are not decoded");
    stopped_ = true;
    return false;
  }

  void ForgetLastAdmitted() {
    decoded_bytes_ -= last_admitted_bytes_;
    last_admitted_bytes_ = 0;
  }

  static std::uint64_t DecodedBytes(std::uint32_t width_px, std::uint32_t height_px) {
    return ((std::uint64_t{width_px} + 7) / 8) * height_px;
  }

  void DumpBlock(const PageBlock& block) {
    // A TIFF-file body is kept as it came before its pages are taken apart.
    if (block.kind == PageKind::kRawTiff) {
      SavePendingPng();
      if (!Save("job-body.tif", block.data)) return;
    }

    const std::size_t first_listed = dump_.pages.size();
    std::size_t index = 0;
    bool written = true;
    PageVisitor visitor;
    visitor.admit = [&](std::uint32_t width_px, std::uint32_t height_px) {
      return Admit(block, width_px, height_px);
    };
    visitor.take = [&](Bitmap page) {
      if (!SavePendingPngOf(block)) {
        // The block ended at the page before: this one was never decoded.
        ForgetLastAdmitted();
        written = false;
        return false;
      }
      last_admitted_bytes_ = 0;
      ++page_number_;
      dump_.pages.push_back(DumpedPage{page_number_, block.kind, index++, 1, block.data.size(), page.width_px,
                                       page.height_px, block.settings.resolution_dpi});
      written = !folder_ || WritePageFiles(block, std::move(page));
      return written;
    };
    auto walked = ForEachPageOfBlock(block, visitor);
    // Only the walk's end tells how many pages the block held.
    for (std::size_t i = first_listed; i < dump_.pages.size(); ++i) dump_.pages[i].pages_in_block = index;
    if (walked.ok() || !written) return;
    if (!SavePendingPngOf(block)) {
      ForgetLastAdmitted();  // the page that did not decode was never asked for
      return;
    }

    ++page_number_;
    // The bytes as they came are still worth keeping to look at.
    if (block.kind == PageKind::kTifData) Save(PageFileName(page_number_, "tif"), block.data);
    dump_.errors.push_back("page " + std::to_string(page_number_) + " (" + std::string(PageKindName(block.kind)) +
                           " at offset " + std::to_string(block.data_offset) + "): " + walked.error);
  }

  // A TIFDATA or PICDATA page keeps its own coding (the bytes as they are,
  // or the MMR wrapped); a page of a multi-page body is encoded on its own.
  // A form too large to write back leaves the page as it came, and a note.
  // The PNG is left pending, encoded meanwhile.
  bool WritePageFiles(const PageBlock& block, Bitmap page) {
    const bool in_body = block.kind == PageKind::kRawTiff;
    std::string kept_in = in_body ? "job-body.tif" : PageFileName(page_number_, "tif");
    auto tiff = in_body ? EncodeBitmapAsTiff(page, block.settings.resolution_dpi) : PageBlockAsTiff(block);
    if (!tiff.ok()) {
      if (!in_body) {
        dump_.errors.push_back("page " + std::to_string(page_number_) + ": " + tiff.error);
        return false;
      }
      Note(page_number_, "TIFF", tiff.error, kept_in);
    } else if (!Save(PageFileName(page_number_, "tif"), *tiff.value)) {
      return false;
    }
    auto shared = std::make_shared<const Bitmap>(std::move(page));
    auto encode = [shared] { return EncodePagePng(*shared); };
    std::future<Result<std::vector<std::uint8_t>>> png;
    try {
      png = std::async(std::launch::async, encode);
    } catch (const std::system_error&) {
      // No thread to be had: the PNG is encoded when it is saved.
      png = std::async(std::launch::deferred, encode);
    }
    pending_ = PendingPng{&block, page_number_, std::move(kept_in), std::move(png)};
    return true;
  }

  void Note(std::size_t page_number, std::string_view form, const std::string& why, const std::string& kept_in) {
    dump_.notes.push_back("page " + std::to_string(page_number) + " decoded but is too large to write back as " +
                          std::string(form) + " (" + why + "); kept as received in " + kept_in);
  }

  const ParsedJob& job_;
  const OutputFolder* folder_;
  const DumpLimits& limits_;
  std::size_t page_number_ = 0;
  std::uint64_t decoded_bytes_ = 0;
  bool stopped_ = false;
  std::optional<PendingPng> pending_;
  std::uint64_t last_admitted_bytes_ = 0;  // of the page asked for since the last one taken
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
