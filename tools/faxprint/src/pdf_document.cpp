// PDF pages through poppler into 24-bit bitmaps, one page in memory at a time.
#include "pdf_document.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "image_pages.h"
#include "page_fit.h"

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

// A poppler image (blue, green, red bytes a pixel) as the driver host's
// bitmap, made in the storage of `spare` (the page before's bits): pages of
// one document share one buffer rather than each taking fresh memory.
std::optional<platform::gdi::Bitmap> ToBitmap(const poppler::image& image, std::vector<BYTE> spare) {
  if (!image.is_valid() || image.format() != poppler::image::format_bgr24 || image.width() < 1 || image.height() < 1 ||
      image.width() > static_cast<int>(kLargestImageSide) || image.height() > static_cast<int>(kLargestImageSide)) {
    return std::nullopt;
  }
  platform::gdi::Bitmap bitmap;
  bitmap.format = BMF_24BPP;
  bitmap.width = image.width();
  bitmap.height = image.height();
  const std::size_t row_bytes = static_cast<std::size_t>(image.width()) * 3;
  const std::size_t padded = bitmap.row_bytes();
  const std::size_t source_stride = static_cast<std::size_t>(image.bytes_per_row());
  if (source_stride < row_bytes) return std::nullopt;
  bitmap.bits = std::move(spare);
  bitmap.bits.resize(padded * static_cast<std::size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    BYTE* row = bitmap.bits.data() + static_cast<std::size_t>(y) * padded;
    std::memcpy(row, image.const_data() + static_cast<std::size_t>(y) * source_stride, row_bytes);
    std::memset(row + row_bytes, 0, padded - row_bytes);  // the buffer's earlier bytes never show
  }
  return bitmap;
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
      const poppler::rectf box = page->page_rect();
      if (!PlacePdfPage(box.width(), box.height(), device)) {
        error = page_name + " is empty or too large for " + std::to_string(device.dpi_x) + " dpi";
        return false;
      }
      PageContent content;
      {
        auto bitmap = ToBitmap(renderer.render_page(page.get(), device.dpi_x, device.dpi_y), std::move(spare));
        if (!bitmap) {
          error = page_name + " could not be rendered";
          return false;
        }
        platform::gdi::BitmapDraw draw;
        // The raster poppler made, rotated as the page asks, decides the fit.
        draw.destination = FitOnPage(static_cast<std::uint32_t>(bitmap->width),
                                     static_cast<std::uint32_t>(bitmap->height), device.width_px, device.height_px);
        draw.source = std::move(*bitmap);
        content.bitmap = std::move(draw);
      }
      if (!sink(content)) return false;
      spare = std::move(content.bitmap->source.bits);
    }
    return true;
  }

 private:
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
