// PDF stretches rendered by poppler on worker threads, taken in order.
#include "pdf_stretch_queue.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <system_error>

#include "pdf_page_bands.h"

namespace faxprint {
namespace {

// What one worker renders with: its own document over the file's bytes, a
// renderer, and the page it rendered last (a page's stretches mostly go to
// the same worker in turn).
struct RenderState {
  std::unique_ptr<poppler::document> document;
  poppler::page_renderer renderer;
  std::unique_ptr<poppler::page> page;
  int page_index = -1;

  explicit RenderState(std::span<const std::uint8_t> file)
      : document(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(file.data()),
                                                       static_cast<int>(file.size()))) {
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_bgr24);
    renderer.set_paper_color(0xFFFFFFFF);
  }

  const poppler::page* Page(int index) {
    if (index != page_index) {
      page.reset(document ? document->create_page(index) : nullptr);
      page_index = index;
    }
    return page.get();
  }
};

// The stretch's draws; nullopt when poppler gives no image of its size.
std::optional<std::vector<platform::gdi::BitmapDraw>> RenderStretch(RenderState& state, const DeviceFrame& device,
                                                                    const PdfPagePlacement& placed,
                                                                    const PdfStretch& stretch) {
  const poppler::page* page = state.Page(stretch.page_index);
  if (!page) return std::nullopt;
  const poppler::image image = state.renderer.render_page(
      page, device.dpi_x, device.dpi_y, 0, static_cast<int>(stretch.first_row),
      static_cast<int>(placed.raster_width_px), static_cast<int>(stretch.rows));
  if (!image.is_valid() || image.format() != poppler::image::format_bgr24 ||
      image.width() != static_cast<int>(placed.raster_width_px) || image.height() != static_cast<int>(stretch.rows) ||
      image.bytes_per_row() < image.width() * 3) {
    return std::nullopt;
  }
  const auto stride = static_cast<std::size_t>(image.bytes_per_row());
  const std::span<const std::uint8_t> pixels(reinterpret_cast<const std::uint8_t*>(image.const_data()),
                                             stride * stretch.rows);
  return MakeBands(placed, stretch.first_row, stretch.rows, pixels, stride);
}

// Poppler makes its shared colour-management profile the first time any
// document draws a page, with no lock: workers that draw their first stretch
// at once each make one and free the other's (a double free under load). A
// drawing of one pixel at the lowest resolution, here before any worker
// starts, makes it once.
void MakePopplerSharedState(std::span<const std::uint8_t> file, const std::vector<PdfStretch>& stretches) {
  if (stretches.empty()) return;
  RenderState state(file);
  if (const poppler::page* page = state.Page(stretches.front().page_index)) {
    state.renderer.render_page(page, 1.0, 1.0, 0, 0, 1, 1);
  }
}

}  // namespace

PdfStretchQueue::PdfStretchQueue(std::span<const std::uint8_t> file, const DeviceFrame& device,
                                 std::vector<PdfPagePlacement> placements, std::vector<PdfStretch> stretches,
                                 unsigned threads, std::size_t ahead)
    : file_(file),
      device_(device),
      placements_(std::move(placements)),
      stretches_(std::move(stretches)),
      ahead_(std::max<std::size_t>(ahead, 1)),
      rendered_(stretches_.size()) {
  const std::size_t count = std::clamp<std::size_t>(stretches_.size(), 1, std::max(threads, 1u));
  if (count > 1) MakePopplerSharedState(file_, stretches_);
  workers_.reserve(count);
  try {
    for (std::size_t i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // Fewer threads than asked render as well; with none, Take says so.
    no_workers_ = workers_.empty();
  }
}

PdfStretchQueue::~PdfStretchQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void PdfStretchQueue::Work() {
  RenderState state(file_);
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      return stopping_ || failed_ || next_to_render_ == stretches_.size() ||
             next_to_render_ < next_to_take_ + ahead_;
    });
    if (stopping_ || failed_ || next_to_render_ == stretches_.size()) return;
    const std::size_t index = next_to_render_++;
    lock.unlock();
    const PdfStretch& stretch = stretches_[index];
    auto draws = RenderStretch(state, device_, placements_[static_cast<std::size_t>(stretch.page_index)], stretch);
    lock.lock();
    if (draws) {
      rendered_[index] = std::move(*draws);
    } else if (!failed_ || index < *failed_) {
      failed_ = index;
    }
    changed_.notify_all();
  }
}

bool PdfStretchQueue::Take(std::vector<platform::gdi::BitmapDraw>& draws, std::string& error) {
  std::unique_lock lock(mutex_);
  if (next_to_take_ == stretches_.size()) {
    error.clear();
    return false;
  }
  if (no_workers_) {
    error = "no thread could be started to render the pages";
    return false;
  }
  changed_.wait(lock, [&] { return failed_ || rendered_[next_to_take_]; });
  if (failed_) {
    error = "page " + std::to_string(stretches_[*failed_].page_index + 1) + " could not be rendered";
    return false;
  }
  draws = std::move(*rendered_[next_to_take_]);
  rendered_[next_to_take_].reset();
  ++next_to_take_;
  lock.unlock();
  changed_.notify_all();
  return true;
}

unsigned PdfRenderThreads() {
  constexpr unsigned kMostThreads = 4;
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

}  // namespace faxprint
