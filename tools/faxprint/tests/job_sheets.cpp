// A job's sheets read back with libtiff.
#include "job_sheets.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace faxprint::testing {

std::filesystem::path JobFolderOf(const std::string& output) {
  const std::string marker = "the job is in ";
  auto at = output.find(marker);
  if (at == std::string::npos) return {};
  auto end = output.find('\n', at);
  return output.substr(at + marker.size(), end - at - marker.size());
}

std::vector<std::uint8_t> ReadJobStream(const std::filesystem::path& job) {
  std::ifstream in(job / "job.pjl", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::size_t Sheet::BlackIn(const RECTL& area) const {
  std::size_t count = 0;
  for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, static_cast<LONG>(height)); ++y) {
    for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, static_cast<LONG>(width)); ++x) {
      count += static_cast<std::size_t>(at(x, y));
    }
  }
  return count;
}

std::optional<RECTL> Sheet::InkBounds(const RECTL& area) const {
  std::optional<RECTL> bounds;
  for (LONG y = std::max<LONG>(area.top, 0); y < std::min<LONG>(area.bottom, static_cast<LONG>(height)); ++y) {
    for (LONG x = std::max<LONG>(area.left, 0); x < std::min<LONG>(area.right, static_cast<LONG>(width)); ++x) {
      if (!at(x, y)) continue;
      if (!bounds) bounds = RECTL{x, y, x + 1, y + 1};
      bounds->left = std::min(bounds->left, x);
      bounds->right = std::max(bounds->right, x + 1);
      bounds->top = std::min(bounds->top, y);
      bounds->bottom = std::max(bounds->bottom, y + 1);
    }
  }
  return bounds;
}

int PagePixel(const platform::gdi::Bitmap& page, LONG x, LONG y) {
  return (page.bits[static_cast<std::size_t>(y) * page.row_bytes() + static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1;
}

double PageMismatch(const Sheet& sheet, const RECTL& box, const platform::gdi::Bitmap& page, bool turned) {
  const LONG width = box.right - box.left;
  const LONG height = box.bottom - box.top;
  if (width <= 0 || height <= 0) return 1.0;
  std::size_t wrong = 0;
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      // The source pixel under the target pixel's centre.
      LONG sx = static_cast<LONG>((2 * x + 1) * static_cast<std::int64_t>(page.width) / (2 * width));
      LONG sy = static_cast<LONG>((2 * y + 1) * static_cast<std::int64_t>(page.height) / (2 * height));
      if (turned) {
        sx = page.width - 1 - sx;
        sy = page.height - 1 - sy;
      }
      if (sheet.at(box.left + x, box.top + y) != PagePixel(page, sx, sy)) ++wrong;
    }
  }
  return static_cast<double>(wrong) / (static_cast<double>(width) * static_cast<double>(height));
}

std::optional<Sheet> DecodeSheet(const std::filesystem::path& path) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return std::nullopt;
  Sheet sheet;
  std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &sheet.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &sheet.height);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  sheet.black.resize(static_cast<std::size_t>(sheet.width) * sheet.height);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
  for (std::uint32_t y = 0; y < sheet.height; ++y) {
    if (TIFFReadScanline(tiff, row.data(), y) < 0) {
      TIFFClose(tiff);
      return std::nullopt;
    }
    for (std::uint32_t x = 0; x < sheet.width; ++x) {
      int bit = (row[x / 8] >> (7 - x % 8)) & 1;
      sheet.black[static_cast<std::size_t>(y) * sheet.width + x] =
          static_cast<std::uint8_t>(photometric == PHOTOMETRIC_MINISWHITE ? bit : 1 - bit);
    }
  }
  TIFFClose(tiff);
  return sheet;
}

std::vector<Sheet> DecodeJobSheets(const std::filesystem::path& job) {
  std::vector<Sheet> sheets;
  for (int page = 1;; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.tif", page);
    if (!std::filesystem::exists(job / name)) break;
    auto sheet = DecodeSheet(job / name);
    if (!sheet) break;
    sheets.push_back(std::move(*sheet));
  }
  return sheets;
}

}  // namespace faxprint::testing
