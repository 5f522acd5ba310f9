#include "tiff_readback.h"

#include <tiffio.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "platform/base/record.h"

namespace jaskel::testing {

namespace {

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

template <typename T>
T FieldOr(TIFF* tiff, ttag_t tag, T fallback) {
  T value = fallback;
  return TIFFGetField(tiff, tag, &value) == 1 ? value : fallback;
}

bool DecodeCurrentPage(TIFF* tiff, TiffPage& page, std::string& error) {
  const auto width = FieldOr<std::uint32_t>(tiff, TIFFTAG_IMAGEWIDTH, 0);
  const auto height = FieldOr<std::uint32_t>(tiff, TIFFTAG_IMAGELENGTH, 0);
  if (width == 0 || height == 0) {
    error = "no image size";
    return false;
  }
  page.compression = FieldOr<std::uint16_t>(tiff, TIFFTAG_COMPRESSION, 0);
  page.photometric = FieldOr<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, 0xFFFF);
  page.fill_order = FieldOr<std::uint16_t>(tiff, TIFFTAG_FILLORDER, 0);
  page.bits_per_sample = FieldOr<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE, 0);
  page.samples_per_pixel = FieldOr<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL, 0);
  page.resolution_unit = FieldOr<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT, 0);
  page.rows_per_strip = FieldOr<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP, 0);
  page.x_resolution = FieldOr<float>(tiff, TIFFTAG_XRESOLUTION, 0);
  page.y_resolution = FieldOr<float>(tiff, TIFFTAG_YRESOLUTION, 0);
  page.strips = TIFFNumberOfStrips(tiff);

  // In MinIsWhite a decoded 1 is black; the page convention has 0 for black.
  const bool one_is_black = page.photometric == PHOTOMETRIC_MINISWHITE;
  page.pixels = BilevelPage(width, height);
  std::vector<std::uint8_t> scanline(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, scanline.data(), y, 0) != 1) {
      error = "row " + std::to_string(y) + " does not decode";
      return false;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      const bool set = (scanline[x / 8] & (0x80 >> (x % 8))) != 0;
      page.pixels.SetBlack(x, y, set == one_is_black);
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<TiffPage>> ReadTiffPages(const std::filesystem::path& path, std::string* error) {
  std::string local_error;
  std::string& message = error != nullptr ? *error : local_error;
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "r"));
  if (!tiff) {
    message = "libtiff cannot open the file";
    return std::nullopt;
  }
  std::vector<TiffPage> pages;
  do {
    TiffPage page;
    if (!DecodeCurrentPage(tiff.get(), page, message)) {
      message = "page " + std::to_string(pages.size() + 1) + ": " + message;
      return std::nullopt;
    }
    pages.push_back(std::move(page));
  } while (TIFFReadDirectory(tiff.get()) == 1);
  return pages;
}

std::vector<std::uint8_t> WrapMmrInTiff(const std::vector<std::uint8_t>& coded, std::uint32_t width_px,
                                        std::uint32_t height_px) {
  // TIFF 6.0: header, one IFD (entries in ascending tag order), then the strip.
  struct Entry {
    std::uint16_t tag;
    std::uint16_t type;  // 3 SHORT, 4 LONG
    std::uint32_t value;
  };
  constexpr std::uint32_t kEntries = 9;
  constexpr std::uint32_t kIfdOffset = 8;
  constexpr std::uint32_t kDataOffset = kIfdOffset + 2 + kEntries * 12 + 4;
  const Entry entries[kEntries] = {
      {256, 4, width_px},                              // ImageWidth
      {257, 4, height_px},                             // ImageLength
      {258, 3, 1},                                     // BitsPerSample
      {259, 3, 4},                                     // Compression: CCITT T.6
      {262, 3, 0},                                     // Photometric: MinIsWhite
      {273, 4, kDataOffset},                           // StripOffsets
      {277, 3, 1},                                     // SamplesPerPixel
      {278, 4, height_px},                             // RowsPerStrip
      {279, 4, static_cast<std::uint32_t>(coded.size())},  // StripByteCounts
  };
  platform::ByteWriter out;
  out.Bytes("II", 2);
  out.U16(42);
  out.U32(kIfdOffset);
  out.U16(kEntries);
  for (const Entry& entry : entries) {
    out.U16(entry.tag);
    out.U16(entry.type);
    out.U32(1);
    // A SHORT value sits in the first two bytes of the value field.
    if (entry.type == 3) {
      out.U16(static_cast<std::uint16_t>(entry.value));
      out.U16(0);
    } else {
      out.U32(entry.value);
    }
  }
  out.U32(0);  // no next IFD
  out.Bytes(coded.data(), coded.size());
  return out.Take();
}

bool EndsWithEofb(const std::vector<std::uint8_t>& coded) {
  const std::size_t total_bits = coded.size() * 8;
  auto bit = [&](std::size_t i) { return (coded[i / 8] >> (7 - i % 8)) & 1; };
  std::size_t end = total_bits;
  std::size_t fill = 0;
  while (end > 0 && bit(end - 1) == 0) {
    --end;
    ++fill;
  }
  if (fill >= 8 || end < 24) return false;
  const char* const kEofb = "000000000001000000000001";
  for (std::size_t i = 0; i < 24; ++i) {
    if (bit(end - 24 + i) != kEofb[i] - '0') return false;
  }
  return true;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace jaskel::testing
