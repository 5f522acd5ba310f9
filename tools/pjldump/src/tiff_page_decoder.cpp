// Decoding page blocks into bitmaps with libtiff.
//
// Phases per directory: check the image is one we can hold (bilevel, strips,
// sane size), read its rows one by one in strict mode (any libtiff warning
// fails the page), then bring the rows to the bitmap's 1 = black.
#include <tiffio.h>

#include <functional>
#include <new>
#include <string>

#include "pjldump/page_image.h"
#include "tiff_memory_io.h"

namespace pjldump {
namespace {

using internal::MemoryTiff;
using internal::TiffFault;

// Directories a file may hold before we stop: far more than a fax job has,
// and a bound against a directory chain that loops without libtiff noticing.
constexpr int kMaxPages = 10000;

// The current directory's size, once it is known to be a page we can hold.
struct DirectoryShape {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
  bool invert = false;
};

Result<DirectoryShape> ShapeOfCurrentDirectory(MemoryTiff& file) {
  TIFF* tiff = file.tiff();
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
    return Result<DirectoryShape>::Failure("page has no width or height");
  }
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;

  using Shape = Result<DirectoryShape>;
  if (bits != 1 || samples != 1) return Shape::Failure("page is not bilevel");
  if (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK) {
    return Shape::Failure("page is neither min-is-white nor min-is-black");
  }
  if (TIFFIsTiled(tiff)) return Shape::Failure("tiled pages are not supported");
  if (width == 0 || height == 0 || width > kMaxPageSidePx || height > kMaxPageSidePx) {
    return Shape::Failure("page size " + std::to_string(width) + " x " + std::to_string(height) + " is out of range");
  }
  const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
  if (stride * height > kMaxBitmapBytes) return Shape::Failure("page is too large");
  if (TIFFScanlineSize64(tiff) != static_cast<std::uint64_t>(stride)) {
    return Shape::Failure("page rows are not one bit a pixel");
  }
  return Shape::Success(DirectoryShape{width, height, stride, photometric == PHOTOMETRIC_MINISBLACK});
}

Result<Bitmap> DecodeCurrentDirectory(MemoryTiff& file, const DirectoryShape& shape) {
  TIFF* tiff = file.tiff();
  const std::uint32_t width = shape.width;
  const std::uint32_t height = shape.height;
  const std::size_t stride = shape.stride;
  Bitmap page = Bitmap::White(width, height);
  file.diagnostics().strict = true;
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, page.rows.data() + y * stride, y, 0) < 0 || file.diagnostics().failed()) {
      return Result<Bitmap>::Failure(TiffFault(file.diagnostics(), "page data cannot be decoded") + " (row " +
                                     std::to_string(y) + ")");
    }
  }
  file.diagnostics().strict = false;

  // To 1 = black, and the bits past the width cleared whatever the file held.
  const bool invert = shape.invert;
  const unsigned tail_bits = width % 8;
  const auto tail_mask = static_cast<std::uint8_t>(tail_bits == 0 ? 0xFF : 0xFF << (8 - tail_bits));
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = page.rows.data() + y * stride;
    if (invert) {
      for (std::size_t i = 0; i < stride; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    }
    row[stride - 1] &= tail_mask;
  }
  return Result<Bitmap>::Success(std::move(page));
}

// One directory after another, each decoded only when the one before has
// been taken: a many-page file never holds more than one page in memory.
Result<std::size_t> WalkDirectories(std::span<const std::uint8_t> tiff_bytes, const PageVisitor& visitor) {
  using Walk = Result<std::size_t>;
  auto file = MemoryTiff::OpenForReading(tiff_bytes);
  if (!file) return Walk::Failure("out of memory");
  if (!file->tiff()) return Walk::Failure(TiffFault(file->diagnostics(), "not a TIFF file"));

  std::size_t taken = 0;
  for (int index = 0;; ++index) {
    if (index == kMaxPages) return Walk::Failure("too many pages");
    auto shape = ShapeOfCurrentDirectory(*file);
    if (!shape.ok()) return Walk::Failure("page " + std::to_string(index + 1) + ": " + shape.error);
    if (visitor.admit && !visitor.admit(shape.value->width, shape.value->height)) return Walk::Success(taken);
    auto page = DecodeCurrentDirectory(*file, *shape.value);
    if (!page.ok()) return Walk::Failure("page " + std::to_string(index + 1) + ": " + page.error);
    ++taken;
    if (!visitor.take(std::move(*page.value))) return Walk::Success(taken);
    if (!TIFFReadDirectory(file->tiff())) break;
  }
  // A next directory that exists but cannot be read is a fault, not the end.
  if (file->diagnostics().failed()) return Walk::Failure(file->diagnostics().first_fault);
  return Walk::Success(taken);
}

// A visitor that keeps every page, for the callers that want them all.
Result<std::vector<Bitmap>> CollectPages(const std::function<Result<std::size_t>(const PageVisitor&)>& walk) {
  std::vector<Bitmap> pages;
  PageVisitor keep;
  keep.take = [&](Bitmap page) {
    pages.push_back(std::move(page));
    return true;
  };
  auto walked = walk(keep);
  if (!walked.ok()) return Result<std::vector<Bitmap>>::Failure(walked.error);
  return Result<std::vector<Bitmap>>::Success(std::move(pages));
}

}  // namespace

Bitmap Bitmap::White(std::uint32_t width_px, std::uint32_t height_px) {
  Bitmap page;
  page.width_px = width_px;
  page.height_px = height_px;
  page.stride = (static_cast<std::size_t>(width_px) + 7) / 8;
  page.rows.assign(page.stride * height_px, 0);
  return page;
}

Result<std::size_t> ForEachTiffPage(std::span<const std::uint8_t> tiff, const PageVisitor& visitor) {
  if (tiff.empty()) return Result<std::size_t>::Failure("empty page data");
  try {
    return WalkDirectories(tiff, visitor);
  } catch (const std::bad_alloc&) {
    return Result<std::size_t>::Failure("out of memory");
  }
}

Result<std::vector<Bitmap>> DecodeTiffPages(std::span<const std::uint8_t> tiff) {
  return CollectPages([&](const PageVisitor& visitor) { return ForEachTiffPage(tiff, visitor); });
}

Result<Bitmap> DecodeMmrPage(std::span<const std::uint8_t> mmr, std::uint32_t width_px, std::uint32_t height_px) {
  auto wrapped = WrapMmrAsTiff(mmr, width_px, height_px, std::nullopt);
  if (!wrapped.ok()) return Result<Bitmap>::Failure(wrapped.error);
  auto pages = DecodeTiffPages(*wrapped.value);
  if (!pages.ok()) return Result<Bitmap>::Failure(pages.error);
  return Result<Bitmap>::Success(std::move(pages.value->front()));
}

Result<std::size_t> ForEachPageOfBlock(const PageBlock& page, const PageVisitor& visitor) {
  if (page.kind != PageKind::kPicData) return ForEachTiffPage(page.data, visitor);
  if (!page.settings.width_px || !page.settings.height_px) {
    return Result<std::size_t>::Failure("PICDATA page without PAPERWIDTH and PAPERLENGTH in force");
  }
  auto wrapped = WrapMmrAsTiff(page.data, *page.settings.width_px, *page.settings.height_px, std::nullopt);
  if (!wrapped.ok()) return Result<std::size_t>::Failure(wrapped.error);
  return ForEachTiffPage(*wrapped.value, visitor);
}

Result<std::vector<Bitmap>> DecodePageBlock(const PageBlock& page) {
  return CollectPages([&](const PageVisitor& visitor) { return ForEachPageOfBlock(page, visitor); });
}

}  // namespace pjldump
