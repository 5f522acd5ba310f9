#include "g4_page_writer.h"

#include <algorithm>

#include "page_geometry.h"

namespace jaskel {

namespace {

// The integer tags of a fax page (TIFF 6.0 section 11, Class F's bilevel
// subset): one strip, G4, MinIsWhite, MSB-first. Compression comes first so
// that libtiff knows the codec before any codec-dependent tag.
struct IntegerTag {
  ttag_t tag;
  std::uint32_t value;
};
constexpr IntegerTag kFaxPageTags[] = {
    {TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4},
    {TIFFTAG_SUBFILETYPE, FILETYPE_PAGE},
    {TIFFTAG_BITSPERSAMPLE, 1},
    {TIFFTAG_SAMPLESPERPIXEL, 1},
    {TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE},
    {TIFFTAG_FILLORDER, FILLORDER_MSB2LSB},
    {TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG},
    {TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH},
};

}  // namespace

G4PageWriter::G4PageWriter(TiffStream& stream, const PageGeometry& geometry, Status library_failure)
    : stream_(stream), geometry_(geometry), library_failure_(library_failure) {}

G4PageWriter::~G4PageWriter() {
  if (tiff_) {
    stream_.Fail(ERROR_CANCELLED);
    tiff_.reset();
  }
}

Status G4PageWriter::Failed(Status fallback) {
  if (failure_ == ERROR_SUCCESS) {
    failure_ = stream_.fault() != ERROR_SUCCESS ? stream_.fault() : fallback;
  }
  return failure_;
}

// Start opens libtiff and describes the page. The scanline buffer is sized
// here, so that WriteRows never allocates.
Status G4PageWriter::Start(const char* mode) {
  scanline_.assign(ScanlineBytes(geometry_.width_px), 0);
  tiff_ = OpenTiff(stream_, mode);
  if (!tiff_) return Failed(library_failure_);
  TIFF* tiff = tiff_.get();

  bool ok = true;
  for (const IntegerTag& entry : kFaxPageTags) ok = ok && TIFFSetField(tiff, entry.tag, entry.value) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, geometry_.width_px) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, geometry_.height_px) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, geometry_.height_px) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(geometry_.dpi)) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(geometry_.dpi)) == 1;
  return ok ? ERROR_SUCCESS : Failed(library_failure_);
}

Status G4PageWriter::EncodeScanline() {
  if (TIFFWriteScanline(tiff_.get(), scanline_.data(), rows_written_, 0) != 1) return Failed(library_failure_);
  ++rows_written_;
  return ERROR_SUCCESS;
}

// WriteRows turns each page row into a scanline: the byte-padded prefix of
// the 16-bit-padded row, inverted, with the bits past the width cleared
// (white), so that whatever the caller left there never reaches the coder.
Status G4PageWriter::WriteRows(const std::uint8_t* rows, std::uint32_t row_count) {
  if (failure_ != ERROR_SUCCESS) return failure_;
  const std::size_t row_bytes = PageRowBytes(geometry_.width_px);
  const std::size_t scan_bytes = scanline_.size();
  const std::uint8_t last_mask = LastByteMask(geometry_.width_px);
  for (std::uint32_t row = 0; row < row_count; ++row) {
    const std::uint8_t* source = rows + static_cast<std::size_t>(row) * row_bytes;
    std::transform(source, source + scan_bytes, scanline_.begin(),
                   [](std::uint8_t page_bits) { return static_cast<std::uint8_t>(~page_bits); });
    scanline_[scan_bytes - 1] &= last_mask;
    if (Status status = EncodeScanline(); status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

// FinishRows pads the page with white rows (0 in MinIsWhite) and flushes the
// strip, so that its final size and place are known and every byte of it has
// reached the stream.
Status G4PageWriter::FinishRows() {
  if (failure_ != ERROR_SUCCESS) return failure_;
  std::fill(scanline_.begin(), scanline_.end(), std::uint8_t{0});
  while (rows_left() > 0) {
    if (Status status = EncodeScanline(); status != ERROR_SUCCESS) return status;
  }
  if (TIFFFlushData(tiff_.get()) != 1 || stream_.fault() != ERROR_SUCCESS) return Failed(library_failure_);
  return ERROR_SUCCESS;
}

// WriteDirectory writes the page's directory and links it into the file's
// chain (after the last page already there, in append mode).
Status G4PageWriter::WriteDirectory() {
  if (failure_ != ERROR_SUCCESS) return failure_;
  if (TIFFWriteDirectory(tiff_.get()) != 1 || stream_.fault() != ERROR_SUCCESS) return Failed(library_failure_);
  return ERROR_SUCCESS;
}

std::optional<StripExtent> G4PageWriter::FinishedStrip() {
  if (failure_ != ERROR_SUCCESS) return std::nullopt;
  std::uint64_t* offsets = nullptr;
  std::uint64_t* sizes = nullptr;
  if (TIFFGetField(tiff_.get(), TIFFTAG_STRIPOFFSETS, &offsets) != 1 || offsets == nullptr ||
      TIFFGetField(tiff_.get(), TIFFTAG_STRIPBYTECOUNTS, &sizes) != 1 || sizes == nullptr) {
    Failed(library_failure_);
    return std::nullopt;
  }
  return StripExtent{offsets[0], sizes[0]};
}

// NB: TIFFClose flushes whatever directory is pending. A page that failed, or
// was never finished, must not put a directory of a half page into the file:
// the stream is failed first, so that flush reaches nothing.
Status G4PageWriter::Close() {
  if (failure_ != ERROR_SUCCESS) stream_.Fail(failure_);
  tiff_.reset();
  if (failure_ != ERROR_SUCCESS) return failure_;
  return stream_.fault();
}

Status EncodeCallerRows(G4PageWriter& page, const BYTE* rows, LONG row_count) {
  if (row_count < 0) return ERROR_INVALID_PARAMETER;
  if (row_count == 0) return ERROR_SUCCESS;
  if (rows == nullptr || static_cast<std::uint32_t>(row_count) > page.rows_left()) return ERROR_INVALID_PARAMETER;
  return page.WriteRows(rows, static_cast<std::uint32_t>(row_count));
}

}  // namespace jaskel
