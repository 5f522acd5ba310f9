// Reading a packed DIB into pixels.
#include "dib_reader.h"

#include <vector>

#include "platform/base/record.h"
#include "resource_layouts.h"

namespace platform::user::internal {
namespace {

std::size_t RowBytes(LONG width, WORD bits) {
  return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
}

// The index or colour of one pixel of a row.
DWORD PixelOf(std::span<const BYTE> row, LONG x, WORD bits, const std::vector<DWORD>& palette) {
  auto indexed = [&](std::size_t index) { return index < palette.size() ? palette[index] : DWORD{0}; };
  const auto column = static_cast<std::size_t>(x);
  switch (bits) {
    case 1:
      return indexed((row[column / 8] >> (7 - column % 8)) & 1);
    case 4:
      return indexed((row[column / 2] >> (column % 2 ? 0 : 4)) & 0xF);
    case 8:
      return indexed(row[column]);
    case 24:
      return DWORD{row[column * 3]} | DWORD{row[column * 3 + 1]} << 8 | DWORD{row[column * 3 + 2]} << 16;
    default:  // 32: blue, green, red, alpha
      return DWORD{row[column * 4]} | DWORD{row[column * 4 + 1]} << 8 | DWORD{row[column * 4 + 2]} << 16 |
             DWORD{row[column * 4 + 3]} << 24;
  }
}

}  // namespace

std::optional<ImagePixels> ReadPackedDib(std::span<const BYTE> bytes, bool icon) {
  ByteReader reader(bytes);
  DibHeader header{};
  if (!reader.ReadRecord(header) || header.biSize < sizeof(DibHeader) || header.biSize > bytes.size()) {
    return std::nullopt;
  }
  const WORD bits = header.biBitCount;
  if (header.biPlanes != 1 || header.biCompression != kBiRgb ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
    return std::nullopt;
  }
  LONG height = header.biHeight;
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (icon) {
    if (top_down || height % 2) return std::nullopt;
    height /= 2;
  }
  if (header.biWidth <= 0 || header.biWidth > kLargestImageSide || height <= 0 || height > kLargestImageSide) {
    return std::nullopt;
  }

  // The colour table: biClrUsed entries, or all 2^bits for indexed images.
  std::size_t colours = header.biClrUsed;
  if (bits <= 8) {
    std::size_t most = std::size_t{1} << bits;
    if (colours == 0) colours = most;
    if (colours > most) return std::nullopt;
  }
  if (!reader.Seek(header.biSize) || colours > reader.remaining() / 4) return std::nullopt;
  std::vector<DWORD> palette(colours);
  for (DWORD& colour : palette) colour = reader.U32() & 0x00FFFFFF;

  const std::size_t row_bytes = RowBytes(header.biWidth, bits);
  const std::size_t mask_row_bytes = RowBytes(header.biWidth, 1);
  const auto rows = static_cast<std::size_t>(height);
  auto colour_rows = reader.Span(row_bytes * rows);
  auto mask_rows = icon ? reader.Span(mask_row_bytes * rows) : std::span<const BYTE>{};
  if (!reader.ok()) return std::nullopt;

  ImagePixels image;
  image.width = header.biWidth;
  image.height = height;
  image.argb.resize(static_cast<std::size_t>(image.width) * rows);
  bool has_alpha = false;
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t stored = top_down ? y : rows - 1 - y;
    auto row = colour_rows.subspan(stored * row_bytes, row_bytes);
    for (LONG x = 0; x < image.width; ++x) {
      DWORD pixel = PixelOf(row, x, bits, palette);
      if (bits == 32 && (pixel >> 24)) has_alpha = true;
      image.argb[y * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)] = pixel;
    }
  }
  for (std::size_t y = 0; y < rows; ++y) {
    const std::size_t stored = top_down ? y : rows - 1 - y;
    for (LONG x = 0; x < image.width; ++x) {
      DWORD& pixel = image.argb[y * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)];
      if (icon && has_alpha) continue;  // the image's own alpha
      bool transparent = false;
      if (icon) {
        BYTE mask = mask_rows[stored * mask_row_bytes + static_cast<std::size_t>(x) / 8];
        transparent = (mask >> (7 - x % 8)) & 1;
      }
      pixel = (pixel & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
    }
  }
  return image;
}

}  // namespace platform::user::internal
