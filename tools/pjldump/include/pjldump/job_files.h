// A parsed job written out as files: its lines and its pages, decoded. The
// pjldump program and the device simulator's job port both store jobs this
// way, so a job looks the same whichever of them took it apart.
//
// In the folder:
//
//   lines.txt           every line of the job, escaped by EscapeLineText, one per line
//   page-NNN.tif        each page: a TIFDATA page's bytes as they came, a PICDATA
//                       page's MMR wrapped as a G4 TIFF, a page of a TIFF-file
//                       job's body encoded on its own
//   page-NNN.png        each page that decoded, black on white
//   job-body.tif        a TIFF-file job's body as it came
//
// Pages are numbered over the whole job from 1. A TIFDATA page that does not
// decode is still kept as page-NNN.tif, to look at. Pages are decoded and
// written in order, a page's PNG encoded while the next page decodes, so a
// job costs the memory of two of its largest pages; a
// page that decodes but is too large to be written back in one of its forms
// is kept as it came (page-NNN.tif, or within job-body.tif) and noted, not
// counted as a fault of the stream.
#pragma once

#include <cstddef>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pjldump/output_folder.h"
#include "pjldump/pjl_parser.h"

namespace pjldump {

// One page that decoded.
struct DumpedPage {
  std::size_t number = 0;  // over the whole job, from 1
  PageKind kind = PageKind::kTifData;
  std::size_t index_in_block = 0;  // a TIFF-file body holds several pages
  std::size_t pages_in_block = 1;
  std::size_t block_bytes = 0;
  std::uint32_t width_px = 0;
  std::uint32_t height_px = 0;
  std::optional<std::uint32_t> resolution_dpi;
};

// The work one job may cost its receiver. A job past a limit ends there:
// the pages before it are kept, and the limit is the job's last fault.
struct DumpLimits {
  std::size_t max_pages = 1000;
  // Decoded page bytes over the whole job: a few kilobytes of G4 can ask for
  // a 256 MB page, and a stream can hold many of them.
  std::uint64_t max_decoded_bytes = std::uint64_t{2} << 30;
  // No page is decoded after this instant.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// What DumpJob found and did.
struct JobDump {
  std::vector<std::string> lines;   // every line, escaped, in stream order
  std::vector<DumpedPage> pages;    // every page that decoded, in order
  std::vector<std::string> errors;  // pages that did not decode, files not written, limits reached, in order
  std::vector<std::string> notes;   // pages kept as they came because they are too large to write back

  bool ok() const { return errors.empty(); }
};

// DumpJob decodes every page of `job` and, when `folder` is given, writes the
// job's files into it (the folder must exist). A page that does not decode
// is an error and the next page is still tried; a file that cannot be
// written ends the block it belongs to (lines.txt: the whole dump). A limit
// of `limits` reached ends the dump. May throw std::bad_alloc.
JobDump DumpJob(const ParsedJob& job, const OutputFolder* folder, const DumpLimits& limits = {});

// "page 1: TIFDATA, 1234 bytes, 203 x 97 px, 200 dpi", and for a page of a
// TIFF-file body "page 2: TIFF body page 2 of 3, ...".
std::string DescribePage(const DumpedPage& page);

}  // namespace pjldump
