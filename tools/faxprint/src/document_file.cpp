// A document file told apart by its content (then by its name) and read
// whole; image files as documents of one bitmap a page.
#include <algorithm>
#include <cctype>
#include <fstream>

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

  std::optional<std::size_t> PageCount() const override { return pages_.size(); }

 private:
  std::vector<platform::gdi::Bitmap> pages_;
};

bool HasTextExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".txt";
}

// The file's first bytes, enough for every magic; fewer for a short file,
// none for one that cannot be opened (ReadFileBytes then says why).
std::vector<std::uint8_t> FirstBytes(const std::filesystem::path& path) {
  constexpr std::size_t kMagicBytes = 8;
  std::vector<std::uint8_t> bytes(kMagicBytes);
  std::ifstream file(path, std::ios::binary);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(file ? kMagicBytes : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return bytes;
}

enum class Kind { kPdf, kImage, kText, kUnknown };

// The kinds, and how large a file of each may be: the kind is known from
// the first bytes, so no file is read whole before its limit is checked.
struct KindLimit {
  Kind kind;
  std::uintmax_t largest_bytes;
};
constexpr KindLimit kKindLimits[] = {
    {Kind::kPdf, kLargestPdfFileBytes},
    {Kind::kImage, kLargestImageFileBytes},
    {Kind::kText, kLargestTextFileBytes},
    {Kind::kUnknown, 0},
};

Kind KindOf(std::span<const std::uint8_t> start, const std::filesystem::path& path) {
  if (IsPdfFile(start)) return Kind::kPdf;
  if (IsPbmImage(start) || IsPngImage(start)) return Kind::kImage;
  if (HasTextExtension(path)) return Kind::kText;
  return Kind::kUnknown;
}

DocumentRead ReadKnownDocument(const std::filesystem::path& path) {
  DocumentRead read;
  std::error_code ignored;
  const bool regular = std::filesystem::is_regular_file(path, ignored);
  const Kind kind = KindOf(FirstBytes(path), path);
  if (regular && kind == Kind::kUnknown) {
    read.error = "not a PDF, text (.txt), PBM or PNG file";
    return read;
  }
  std::uintmax_t limit = 0;
  for (const auto& entry : kKindLimits) {
    if (entry.kind == kind) limit = entry.largest_bytes;
  }
  // A file that is missing or no regular file: the read says which.
  auto bytes = ReadFileBytes(path, limit, read.error);
  if (!bytes) return read;
  if (KindOf(*bytes, path) != kind) {
    read.error = "changed while it was read";
    return read;
  }
  switch (kind) {
    case Kind::kPdf:
      read.document = OpenPdfDocument(std::move(*bytes), read.error);
      break;
    case Kind::kImage: {
      auto images = ReadImageBytes(*bytes);
      if (images.ok()) {
        read.document = std::make_unique<ImageDocument>(std::move(images.pages));
      } else {
        read.error = images.error;
      }
      break;
    }
    case Kind::kText:
      read.document = MakeTextDocument(*bytes);
      break;
    case Kind::kUnknown:
      read.error = "not a PDF, text (.txt), PBM or PNG file";
      break;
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
