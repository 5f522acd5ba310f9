// A document file told apart by its content (then by its name) and read
// whole; image files as documents of one bitmap a page.
#include <algorithm>
#include <cctype>

#include "document.h"
#include "file_bytes.h"
#include "image_pages.h"
#include "page_fit.h"
#include "pdf_document.h"
#include "text_document.h"

namespace faxprint {
namespace {

class ImageDocument final : public Document {
 public:
  explicit ImageDocument(std::vector<platform::gdi::Bitmap> pages) : pages_(std::move(pages)) {}

  bool ForEachPage(const DeviceFrame& device, const PageSink& sink, std::string&) const override {
    for (const auto& image : pages_) {
      PageContent content;
      platform::gdi::BitmapDraw draw;
      draw.source = image;
      draw.destination = FitOnPage(static_cast<std::uint32_t>(image.width), static_cast<std::uint32_t>(image.height),
                                   device.width_px, device.height_px);
      content.bitmap = std::move(draw);
      if (!sink(content)) return false;
    }
    return true;
  }

 private:
  std::vector<platform::gdi::Bitmap> pages_;
};

bool HasTextExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".txt";
}

// The largest file of any kind; each kind then holds to its own limit.
constexpr std::uintmax_t kLargestFileBytes =
    std::max({kLargestPdfFileBytes, kLargestImageFileBytes, kLargestTextFileBytes});

DocumentRead ReadKnownDocument(const std::filesystem::path& path) {
  DocumentRead read;
  auto bytes = ReadFileBytes(path, kLargestFileBytes, read.error);
  if (!bytes) return read;
  if (IsPdfFile(*bytes)) {
    if (bytes->size() > kLargestPdfFileBytes) {
      read.error = "too large";
      return read;
    }
    read.document = OpenPdfDocument(std::move(*bytes), read.error);
  } else if (IsPbmImage(*bytes) || IsPngImage(*bytes)) {
    auto images = ReadImageBytes(*bytes);
    if (images.ok()) {
      read.document = std::make_unique<ImageDocument>(std::move(images.pages));
    } else {
      read.error = images.error;
    }
  } else if (HasTextExtension(path)) {
    if (bytes->size() > kLargestTextFileBytes) {
      read.error = "too large";
      return read;
    }
    read.document = MakeTextDocument(*bytes);
  } else {
    read.error = "not a PDF, text (.txt), PBM or PNG file";
  }
  return read;
}

}  // namespace

DeviceFrame DeviceFrameOf(const GDIINFO& device) {
  return DeviceFrame{device.ulHorzRes, device.ulVertRes, device.ulLogPixelsX, device.ulLogPixelsY};
}

DocumentRead ReadDocument(const std::filesystem::path& path) {
  DocumentRead read = ReadKnownDocument(path);
  if (!read.document) {
    if (read.error.empty()) read.error = "cannot be read";
    read.error = path.string() + ": " + read.error;
  }
  return read;
}

}  // namespace faxprint
