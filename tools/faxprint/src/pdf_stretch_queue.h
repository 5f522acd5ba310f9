// A PDF's pages rasterized on several threads and taken in page order.
//
// Each page is rendered a stretch of rows at a time and each stretch made
// into the journal's band draws (pdf_page_bands.h) on worker threads, each
// with a poppler document of its own over the same file bytes (poppler's
// documents are not shared between threads), while the caller records the
// draws of earlier stretches in order. Workers render at most `ahead`
// stretches past the one the caller waits for, so that memory stays bounded
// whatever the number of pages.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "document.h"
#include "pdf_document.h"

namespace faxprint {

// One stretch: rows [first_row, first_row + rows) of a page's raster.
struct PdfStretch {
  int page_index = 0;
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
};

class PdfStretchQueue {
 public:
  // Starts `threads` workers (at least one) over `stretches` in their order;
  // `placements` is indexed by page. `file` must outlive the queue.
  PdfStretchQueue(std::span<const std::uint8_t> file, const DeviceFrame& device,
                  std::vector<PdfPagePlacement> placements, std::vector<PdfStretch> stretches, unsigned threads,
                  std::size_t ahead);
  // Stops the workers: the stretches they are rendering are finished and
  // thrown away.
  ~PdfStretchQueue();
  PdfStretchQueue(const PdfStretchQueue&) = delete;
  PdfStretchQueue& operator=(const PdfStretchQueue&) = delete;

  // Take waits for the next stretch's draws. False with `error` naming the
  // page when a stretch (this one or any other) could not be rendered: the
  // job then ends at once, not when its turn comes. False with `error`
  // empty past the last stretch.
  bool Take(std::vector<platform::gdi::BitmapDraw>& draws, std::string& error);

 private:
  void Work();

  const std::span<const std::uint8_t> file_;
  const DeviceFrame device_;
  const std::vector<PdfPagePlacement> placements_;
  const std::vector<PdfStretch> stretches_;
  const std::size_t ahead_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::optional<std::vector<platform::gdi::BitmapDraw>>> rendered_;  // by stretch; emptied once taken
  std::size_t next_to_render_ = 0;
  std::size_t next_to_take_ = 0;
  std::optional<std::size_t> failed_;  // the first stretch found unrenderable
  bool no_workers_ = false;            // not even one thread could start
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

// How many rasterizing threads a job uses: the machine's cores, at most four
// (the pages then come faster than the driver takes them), and at least one.
unsigned PdfRenderThreads();

}  // namespace faxprint
