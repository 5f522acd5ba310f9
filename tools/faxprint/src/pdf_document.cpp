// PDF pages through poppler into 24-bit bitmaps, one page in memory at a time.
#include "pdf_document.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "image_pages.h"
#include "page_fit.h"
#include "pdf_page_bands.h"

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
constexpr std::size_t kRenderedBandBytes = std::size_t{4} << 20;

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
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_bgr24);
    renderer.set_paper_color(0xFFFFFFFF);
    std::vector<BYTE> spare;
    for (int index = 0; index < document_->pages(); ++index) {
      const std::string page_name = "page " + std::to_string(index + 1);
      std::unique_ptr<poppler::page> page(document_->create_page(index));
      if (!page) {
        error = page_name + " cannot be read";
        return false;
      }
      auto placed = PlacePage(*page, device, page_name, error);
      if (!placed) return false;
      // The page's bitmap, rendered a stretch of rows at a time and recorded
      // in bands as it is drawn.
      PageContent content;
      content.bands = [&](const BandSink& band_sink, std::string& band_error) {
        const std::uint32_t step = RenderedRows(placed->raster_width_px);
        for (std::uint32_t top = 0; top < placed->raster_height_px; top += step) {
          const std::uint32_t rows = std::min(step, placed->raster_height_px - top);
          const poppler::image image =
              renderer.render_page(page.get(), device.dpi_x, device.dpi_y, 0, static_cast<int>(top),
                                   static_cast<int>(placed->raster_width_px), static_cast<int>(rows));
          if (!image.is_valid() || image.format() != poppler::image::format_bgr24 ||
              image.width() != static_cast<int>(placed->raster_width_px) || image.height() != static_cast<int>(rows) ||
              image.bytes_per_row() < image.width() * 3) {
            band_error = page_name + " could not be rendered";
            return false;
          }
          const auto stride = static_cast<std::size_t>(image.bytes_per_row());
          const std::span<const std::uint8_t> pixels(reinterpret_cast<const std::uint8_t*>(image.const_data()),
                                                     stride * rows);
          if (!RecordBands(*placed, top, rows, pixels, stride, spare, band_sink)) return false;
        }
        return true;
      };
      if (!sink(content)) return false;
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
