// Writing pages as one-strip CCITT G4 TIFF files in memory.
//
// Both forms write the same tags (min-is-white, so the bitmap's 1 = black
// rows go to libtiff as they are); they differ in where the strip comes from:
// WrapMmrAsTiff places raw T.6 bytes as the strip without decoding them,
// EncodeBitmapAsTiff has libtiff's G4 encoder make the strip from rows.
#include <tiffio.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>

#include "pjldump/page_image.h"
#include "tiff_memory_io.h"

namespace pjldump {
namespace {

using internal::MemoryTiff;
using internal::TiffFault;
using Bytes = std::vector<std::uint8_t>;

bool SizeInRange(std::uint32_t width_px, std::uint32_t height_px) {
  return width_px != 0 && height_px != 0 && width_px <= kMaxPageSidePx && height_px <= kMaxPageSidePx &&
         ((static_cast<std::size_t>(width_px) + 7) / 8) * height_px <= kMaxBitmapBytes;
}

bool SetPageTags(TIFF* tiff, std::uint32_t width_px, std::uint32_t height_px,
                 std::optional<std::uint32_t> resolution_dpi) {
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width_px) && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height_px) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) &&
            TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height_px);
  if (ok && resolution_dpi && *resolution_dpi != 0) {
    const auto dpi = static_cast<float>(*resolution_dpi);
    ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, dpi) && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, dpi) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  return ok;
}

// Opens a file, lets `fill` set it up and write its strip, closes it.
template <typename Fill>
Result<Bytes> WriteTiff(Fill fill) {
  auto file = MemoryTiff::OpenForWriting();
  if (!file) return Result<Bytes>::Failure("out of memory");
  if (!file->tiff()) return Result<Bytes>::Failure(TiffFault(file->diagnostics(), "cannot start a TIFF file"));
  const bool filled = fill(file->tiff());
  Bytes bytes;
  const bool closed = file->Close(bytes);
  if (!filled || !closed) return Result<Bytes>::Failure(TiffFault(file->diagnostics(), "cannot write the TIFF file"));
  return Result<Bytes>::Success(std::move(bytes));
}

}  // namespace

Result<Bytes> WrapMmrAsTiff(std::span<const std::uint8_t> mmr, std::uint32_t width_px, std::uint32_t height_px,
                            std::optional<std::uint32_t> resolution_dpi) {
  if (mmr.empty()) return Result<Bytes>::Failure("empty page data");
  if (!SizeInRange(width_px, height_px)) return Result<Bytes>::Failure("page size out of range");
  if (mmr.size() > static_cast<std::size_t>(std::numeric_limits<tmsize_t>::max())) {
    return Result<Bytes>::Failure("page data too large");
  }
  try {
    return WriteTiff([&](TIFF* tiff) {
      // libtiff takes the strip as void*; it only reads it.
      void* strip = const_cast<std::uint8_t*>(mmr.data());
      return SetPageTags(tiff, width_px, height_px, resolution_dpi) &&
             TIFFWriteRawStrip(tiff, 0, strip, static_cast<tmsize_t>(mmr.size())) ==
                 static_cast<tmsize_t>(mmr.size());
    });
  } catch (const std::bad_alloc&) {
    return Result<Bytes>::Failure("out of memory");
  }
}

Result<Bytes> EncodeBitmapAsTiff(const Bitmap& page, std::optional<std::uint32_t> resolution_dpi) {
  if (!SizeInRange(page.width_px, page.height_px) || page.stride != (page.width_px + 7u) / 8u ||
      page.rows.size() != page.stride * page.height_px) {
    return Result<Bytes>::Failure("bitmap size out of range");
  }
  try {
    return WriteTiff([&](TIFF* tiff) {
      if (!SetPageTags(tiff, page.width_px, page.height_px, resolution_dpi)) return false;
      // libtiff's encoder may work in place on the row it is given, so it
      // gets a copy of each row rather than the caller's bitmap.
      std::vector<std::uint8_t> row(page.stride);
      for (std::uint32_t y = 0; y < page.height_px; ++y) {
        std::copy_n(page.rows.begin() + static_cast<std::ptrdiff_t>(y * page.stride), page.stride, row.begin());
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0) return false;
      }
      return true;
    });
  } catch (const std::bad_alloc&) {
    return Result<Bytes>::Failure("out of memory");
  }
}

Result<Bytes> PageBlockAsTiff(const PageBlock& page) {
  if (page.kind != PageKind::kPicData) {
    if (page.data.empty()) return Result<Bytes>::Failure("empty page data");
    return Result<Bytes>::Success(Bytes(page.data.begin(), page.data.end()));
  }
  if (!page.settings.width_px || !page.settings.height_px) {
    return Result<Bytes>::Failure("PICDATA page without PAPERWIDTH and PAPERLENGTH in force");
  }
  return WrapMmrAsTiff(page.data, *page.settings.width_px, *page.settings.height_px, page.settings.resolution_dpi);
}

}  // namespace pjldump
