#include "test_images.h"

#include <png.h>
#include <tiffio.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "temp_folder.h"

namespace pjldump::testing {

using platform::testing::TempFolder;

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bitmap MakePattern(std::uint32_t width_px, std::uint32_t height_px, unsigned seed) {
  Bitmap page = Bitmap::White(width_px, height_px);
  for (std::uint32_t y = 0; y < height_px; ++y) {
    for (std::uint32_t x = 0; x < width_px; ++x) {
      const bool stripes = (x * 7 + y * 3 + seed) % 11 < 3;
      const bool corner_block = x < width_px / 4 && y < height_px / 3;  // top left only
      const bool diagonal = x == (y * 2 + seed) % width_px;
      const bool last_column = x + 1 == width_px && y % 2 == 0;
      page.SetBlack(x, y, stripes != corner_block || diagonal || last_column);
    }
  }
  return page;
}

namespace {

std::filesystem::path ScratchFile(const TempFolder& folder) { return folder.path() / "scratch.tif"; }

void SetBilevelTags(TIFF* tiff, std::uint32_t width_px, std::uint32_t height_px, std::uint16_t photometric,
                    std::uint32_t resolution_dpi) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width_px);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height_px);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height_px);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolution_dpi));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolution_dpi));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
}

}  // namespace

Bytes WriteG4Tiff(const std::vector<Bitmap>& pages, std::uint16_t photometric, std::uint32_t resolution_dpi) {
  TempFolder folder;
  TIFF* tiff = TIFFOpen(ScratchFile(folder).c_str(), "w");
  if (!tiff) throw std::runtime_error("TIFFOpen for writing failed");
  for (const Bitmap& page : pages) {
    SetBilevelTags(tiff, page.width_px, page.height_px, photometric, resolution_dpi);
    std::vector<std::uint8_t> row(page.stride);
    for (std::uint32_t y = 0; y < page.height_px; ++y) {
      for (std::size_t i = 0; i < page.stride; ++i) {
        const std::uint8_t byte = page.rows[y * page.stride + i];
        row[i] = photometric == PHOTOMETRIC_MINISBLACK ? static_cast<std::uint8_t>(~byte) : byte;
      }
      TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  return ReadFileBytes(ScratchFile(folder));
}

Bytes WriteGreyTiff(std::uint32_t width_px, std::uint32_t height_px) {
  TempFolder folder;
  TIFF* tiff = TIFFOpen(ScratchFile(folder).c_str(), "w");
  if (!tiff) throw std::runtime_error("TIFFOpen for writing failed");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width_px);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height_px);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height_px);
  std::vector<std::uint8_t> row(width_px, 0x80);
  for (std::uint32_t y = 0; y < height_px; ++y) TIFFWriteScanline(tiff, row.data(), y, 0);
  TIFFClose(tiff);
  return ReadFileBytes(ScratchFile(folder));
}

Bytes MakeMmr(const Bitmap& page) {
  TempFolder folder;
  WriteFileBytes(ScratchFile(folder), WriteG4Tiff({page}));
  TIFF* tiff = TIFFOpen(ScratchFile(folder).c_str(), "r");
  if (!tiff || TIFFNumberOfStrips(tiff) != 1) throw std::runtime_error("not a one-strip TIFF");
  Bytes strip(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)));
  const tmsize_t got = TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  TIFFClose(tiff);
  if (got != static_cast<tmsize_t>(strip.size())) throw std::runtime_error("short strip");
  return strip;
}

std::optional<TiffFile> ReadTiffFile(const std::filesystem::path& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (!tiff) return std::nullopt;
  TiffFile file;
  float x_resolution = 0;
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x_resolution)) file.x_resolution = x_resolution;
  bool ok = true;
  do {
    std::uint32_t width = 0, height = 0;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE, bits = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    if (bits != 1 || width == 0 || height == 0) {
      ok = false;
      break;
    }
    Bitmap page = Bitmap::White(width, height);
    for (std::uint32_t y = 0; y < height && ok; ++y) {
      ok = TIFFReadScanline(tiff, page.rows.data() + y * page.stride, y, 0) >= 0;
    }
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const bool bit = page.IsBlack(x, y);
        page.SetBlack(x, y, photometric == PHOTOMETRIC_MINISBLACK ? !bit : bit);
      }
      for (std::uint32_t x = width; x < page.stride * 8; ++x) page.SetBlack(x, y, false);
    }
    file.pages.push_back(std::move(page));
  } while (ok && TIFFReadDirectory(tiff));
  TIFFClose(tiff);
  if (!ok) return std::nullopt;
  return file;
}

std::optional<Bitmap> ReadPng(const Bytes& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  Bitmap page = Bitmap::White(image.width, image.height);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) page.SetBlack(x, y, grey[y * image.width + x] < 128);
  }
  return page;
}

}  // namespace pjldump::testing
