// Page images of a parsed job: decoding page blocks into bitmaps, and writing
// pages as TIFF and PNG files.
//
// Decoding runs libtiff over the page bytes in memory. A TIFDATA page and a
// raw TIFF body are TIFF files already; a PICDATA page is raw T.6 (MMR) data,
// which is wrapped into a one-strip CCITT G4 TIFF of the PAPERWIDTH x
// PAPERLENGTH in force and read back the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pjldump/pjl_parser.h"
#include "pjldump/result.h"

namespace pjldump {

// Largest page side and bitmap size decoding accepts: a 600 dpi page of
// 2.7 m still fits, a corrupt header asking for gigabytes does not.
inline constexpr std::uint32_t kMaxPageSidePx = 65535;
inline constexpr std::size_t kMaxBitmapBytes = 256u * 1024 * 1024;

// A 1-bit page. Rows are `stride` bytes, most significant bit first, and
// 1 = BLACK, 0 = white (the reverse of the driver's page rows, which are
// 1 = white). Bits past the width are 0.
struct Bitmap {
  std::uint32_t width_px = 0;
  std::uint32_t height_px = 0;
  std::size_t stride = 0;  // (width_px + 7) / 8
  std::vector<std::uint8_t> rows;

  // A white page of the given size.
  static Bitmap White(std::uint32_t width_px, std::uint32_t height_px);

  bool IsBlack(std::uint32_t x, std::uint32_t y) const {
    return (rows[y * stride + x / 8] >> (7 - x % 8)) & 1u;
  }
  void SetBlack(std::uint32_t x, std::uint32_t y, bool black) {
    std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
    std::uint8_t& byte = rows[y * stride + x / 8];
    byte = black ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
  }
  friend bool operator==(const Bitmap&, const Bitmap&) = default;
};

// What ForEachTiffPage and ForEachPageOfBlock ask of their caller, page by
// page: `admit` (may be empty) is asked with each page's size before the page
// is decoded, `take` gets each decoded page before the next one is decoded.
// Either answering false ends the walk there, as a success.
struct PageVisitor {
  std::function<bool(std::uint32_t width_px, std::uint32_t height_px)> admit;
  std::function<bool(Bitmap page)> take;
};

// ForEachTiffPage decodes the pages of a bilevel TIFF file as DecodeTiffPages
// does, one at a time, so that no more than one page is ever held. Answers
// how many pages were taken; a failure names the page that did not decode
// (the pages before it were taken).
Result<std::size_t> ForEachTiffPage(std::span<const std::uint8_t> tiff, const PageVisitor& visitor);

// ForEachPageOfBlock walks the pages of one block as DecodePageBlock decodes them.
Result<std::size_t> ForEachPageOfBlock(const PageBlock& page, const PageVisitor& visitor);

// DecodeTiffPages decodes every page (directory) of a bilevel TIFF file.
// Strip-organised images of any compression libtiff reads are taken, in
// either photometric interpretation. Any error or warning libtiff reports
// while decoding rows (premature end, bad code word) fails the page: a page
// that did not decode cleanly is not a page.
Result<std::vector<Bitmap>> DecodeTiffPages(std::span<const std::uint8_t> tiff);

// DecodeMmrPage decodes raw T.6 data of a width x height page.
Result<Bitmap> DecodeMmrPage(std::span<const std::uint8_t> mmr, std::uint32_t width_px, std::uint32_t height_px);

// DecodePageBlock decodes the pages of one block: one for TIFDATA and
// PICDATA (which needs PAPERWIDTH and PAPERLENGTH in force), all of a raw
// TIFF body.
Result<std::vector<Bitmap>> DecodePageBlock(const PageBlock& page);

// WrapMmrAsTiff makes a one-strip CCITT G4 TIFF file around raw T.6 data,
// without decoding it. The resolution tags are written when `resolution_dpi`
// is given.
Result<std::vector<std::uint8_t>> WrapMmrAsTiff(std::span<const std::uint8_t> mmr, std::uint32_t width_px,
                                                std::uint32_t height_px,
                                                std::optional<std::uint32_t> resolution_dpi);

// EncodeBitmapAsTiff encodes a page as a one-strip CCITT G4 TIFF file.
Result<std::vector<std::uint8_t>> EncodeBitmapAsTiff(const Bitmap& page,
                                                     std::optional<std::uint32_t> resolution_dpi);

// PageBlockAsTiff gives a TIFDATA block or raw TIFF body as it is, and a
// PICDATA block wrapped by WrapMmrAsTiff with the settings in force.
Result<std::vector<std::uint8_t>> PageBlockAsTiff(const PageBlock& page);

// EncodePagePng encodes a page as a 1-bit greyscale PNG, black on white.
Result<std::vector<std::uint8_t>> EncodePagePng(const Bitmap& page);

}  // namespace pjldump
