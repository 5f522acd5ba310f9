// DumpJob: a parsed job's lines and pages decoded and written as files.
#include "pjldump/job_files.h"

#include <span>
#include <string_view>

#include "pjldump/page_image.h"

namespace pjldump {
namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// One run over a job's blocks, counting pages over the whole job.
class JobDumper {
 public:
  JobDumper(const ParsedJob& job, const OutputFolder* folder) : job_(job), folder_(folder) {}

  JobDump Run() {
    std::string lines_text;
    for (const auto& line : job_.Lines()) {
      dump_.lines.push_back(EscapeLineText(line.text));
      lines_text += dump_.lines.back() + "\n";
    }
    if (!Save("lines.txt", AsBytes(lines_text))) return std::move(dump_);
    for (const auto& block : job_.Pages()) DumpBlock(block);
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

  void DumpBlock(const PageBlock& block) {
    auto pages = DecodePageBlock(block);
    if (!pages.ok()) {
      ++page_number_;
      // The bytes as they came are still worth keeping to look at.
      if (block.kind == PageKind::kTifData) Save(PageFileName(page_number_, "tif"), block.data);
      dump_.errors.push_back("page " + std::to_string(page_number_) + " (" + std::string(PageKindName(block.kind)) +
                             " at offset " + std::to_string(block.data_offset) + "): " + pages.error);
      return;
    }
    if (block.kind == PageKind::kRawTiff && !Save("job-body.tif", block.data)) return;

    const std::size_t count = pages.value->size();
    for (std::size_t index = 0; index < count; ++index) {
      const Bitmap& page = (*pages.value)[index];
      ++page_number_;
      dump_.pages.push_back(DumpedPage{page_number_, block.kind, index, count, block.data.size(), page.width_px,
                                       page.height_px, block.settings.resolution_dpi});
      if (folder_ && !WritePageFiles(block, page)) return;
    }
  }

  // A TIFDATA or PICDATA page keeps its own coding (the bytes as they are,
  // or the MMR wrapped); a page of a multi-page body is encoded on its own.
  bool WritePageFiles(const PageBlock& block, const Bitmap& page) {
    auto tiff = block.kind == PageKind::kRawTiff ? EncodeBitmapAsTiff(page, block.settings.resolution_dpi)
                                                 : PageBlockAsTiff(block);
    auto png = EncodePagePng(page);
    if (!tiff.ok() || !png.ok()) {
      dump_.errors.push_back("page " + std::to_string(page_number_) + ": " + (tiff.ok() ? png.error : tiff.error));
      return false;
    }
    return Save(PageFileName(page_number_, "tif"), *tiff.value) && Save(PageFileName(page_number_, "png"), *png.value);
  }

  const ParsedJob& job_;
  const OutputFolder* folder_;
  std::size_t page_number_ = 0;
  JobDump dump_;
};

}  // namespace

JobDump DumpJob(const ParsedJob& job, const OutputFolder* folder) { return JobDumper(job, folder).Run(); }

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
