// PDF pages through poppler into bands of bitmaps, a few stretches of rows in memory at a time.
#include "pdf_document.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "image_pages.h"
#include "page_fit.h"
#include "pdf_page_bands.h"
#include "pdf_stretch_queue.h"

namespace faxprint {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr char kPdfMagic[] = "%PDF-";

// Poppler writes what it finds wrong in a file to standard error; faxprint
// says once, in its own words, that the file cannot be printed.
void IgnorePopplerMessage(const std::string&, void*) {}
void QuietPoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function(IgnorePopplerMessage, nullptr); });
}

std::optional<std::uint32_t> RasterSide(double points, std::uint32_t dpi) {
  const double pixels = std::round(points * dpi / kPointsPerInch);
  if (!(pixels >= 1.0) || pixels > kLargestImageSide) return std::nullopt;
  return static_cast<std::uint32_t>(pixels);
}

// What poppler renders at once: a stretch of rows of about this many bytes
// (at least one recorded band), so that a page is never whole in memory.
constexpr std::size_t kRenderedBandBytes = std::size_t{1} << 20;
// How many stretches each rasterizing thread may have rendered ahead of the
// one being recorded.
constexpr std::size_t kStretchesAheadPerThread = 2;

// The rows of one rendering, a whole number of recorded bands.
std::uint32_t RenderedRows(std::uint32_t width_px) {
  const std::size_t row_bytes = std::size_t{width_px} * 3;
  const std::size_t bands = std::max<std::size_t>(1, kRenderedBandBytes / (row_bytes * kRecordedBandRows));
  return static_cast<std::uint32_t>(std::min<std::size_t>(bands * kRecordedBandRows, kLargestImageSide));
}

// A page turned a quarter by its /Rotate shows its box's sides exchanged.
bool TurnsAQuarter(const poppler::page& page) {
  const auto orientation = page.orientation();
  return orientation == poppler::page::landscape || orientation == poppler::page::seascape;
}

class PdfDocument final : public Document {
 public:
  // `bytes` must outlive `document`: poppler reads the file from them.
  PdfDocument(std::vector<std::uint8_t> bytes, std::unique_ptr<poppler::document> document)
      : bytes_(std::move(bytes)), document_(std::move(document)) {}
  ~PdfDocument() override {
    document_.reset();  // before the bytes it reads
  }

  bool ForEachPage(const DeviceFrame& device, const PageSink& sink, std::string& error) const override {
    // Every page's placement and stretches first, so that the workers can
    // render ahead of the page being recorded.
    std::vector<PdfPagePlacement> placements;
    std::vector<PdfStretch> stretches;
    std::vector<std::size_t> page_stretches;
    for (int index = 0; index < document_->pages(); ++index) {
      const std::string page_name = "page " + std::to_string(index + 1);
      std::unique_ptr<poppler::page> page(document_->create_page(index));
      if (!page) {
        error = page_name + " cannot be read";
        return false;
      }
      auto placed = PlacePage(*page, device, page_name, error);
      if (!placed) return false;
      const std::uint32_t step = RenderedRows(placed->raster_width_px);
      std::size_t count = 0;
      for (std::uint32_t top = 0; top < placed->raster_height_px; top += step, ++count) {
        stretches.push_back({index, top, std::min(step, placed->raster_height_px - top)});
      }
      placements.push_back(*placed);
      page_stretches.push_back(count);
    }
    const unsigned threads = PdfRenderThreads();
    PdfStretchQueue queue(bytes_, device, std::move(placements), std::move(stretches), threads,
                          kStretchesAheadPerThread * threads);
    std::vector<platform::gdi::BitmapDraw> draws;
    for (const std::size_t count : page_stretches) {
      // The page's bitmap, recorded in bands a stretch at a time as the
      // workers render it.
      std::size_t taken = 0;
      PageContent content;
      content.bands = [&](const BandSink& band_sink, std::string& band_error) {
        for (; taken < count; ++taken) {
          if (!queue.Take(draws, band_error)) return false;
          for (const auto& draw : draws) {
            if (!band_sink(draw)) return false;
          }
        }
        return true;
      };
      if (!sink(content)) return false;
      // A sink that took none of the page leaves its stretches behind.
      for (; taken < count; ++taken) {
        if (!queue.Take(draws, error)) return false;
      }
    }
    return true;
  }

  bool CheckPages(const DeviceFrame& device, std::string& error) const override {
    for (int index = 0; index < document_->pages(); ++index) {
      const std::string page_name = "page " + std::to_string(index + 1);
      std::unique_ptr<poppler::page> page(document_->create_page(index));
      if (!page) {
        error = page_name + " cannot be read";
        return false;
      }
      if (!PlacePage(*page, device, page_name, error)) return false;
    }
    return true;
  }

  std::optional<std::size_t> PageCount() const override { return static_cast<std::size_t>(document_->pages()); }

 private:
  // The page's placement; nullopt with `error` naming the page and the limit.
  static std::optional<PdfPagePlacement> PlacePage(const poppler::page& page, const DeviceFrame& device,
                                                   const std::string& page_name, std::string& error) {
    const poppler::rectf box = page.page_rect();
    const bool turned = TurnsAQuarter(page);
    const double width_pt = turned ? box.height() : box.width();
    const double height_pt = turned ? box.width() : box.height();
    auto placed = PlacePdfPage(width_pt, height_pt, device);
    if (!placed) {
      error = page_name + " is empty or too large for " + std::to_string(device.dpi_x) + " x " +
              std::to_string(device.dpi_y) + " dpi: a page is rendered at most " + std::to_string(kLargestImageSide) +
              " pixels a side and " + std::to_string(kLargestImagePixels) + " pixels in all";
    }
    return placed;
  }

  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<poppler::document> document_;
};

}  // namespace

std::optional<PdfPagePlacement> PlacePdfPage(double width_pt, double height_pt, const DeviceFrame& device) {
  if (device.width_px == 0 || device.height_px == 0) return std::nullopt;
  auto width = RasterSide(width_pt, device.dpi_x);
  auto height = RasterSide(height_pt, device.dpi_y);
  if (!width || !height || std::uint64_t{*width} * *height > kLargestImagePixels) return std::nullopt;
  return PdfPagePlacement{*width, *height, FitOnPage(*width, *height, device.width_px, device.height_px)};
}

bool IsPdfFile(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kMagicLength = sizeof kPdfMagic - 1;
  return bytes.size() >= kMagicLength && std::memcmp(bytes.data(), kPdfMagic, kMagicLength) == 0;
}

std::unique_ptr<Document> OpenPdfDocument(std::vector<std::uint8_t> bytes, std::string& error) {
  QuietPoppler();
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "too large";
    return nullptr;
  }
  std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  if (!document) {
    error = "not a readable PDF file";
    return nullptr;
  }
  if (document->is_locked() || document->is_encrypted()) {
    error = "encrypted PDF files are not printed";
    return nullptr;
  }
  if (document->pages() < 1) {
    error = "the PDF file has no pages";
    return nullptr;
  }
  return std::make_unique<PdfDocument>(std::move(bytes), std::move(document));
}

}  // namespace faxprint
