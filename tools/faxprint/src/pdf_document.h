// A PDF document printed as a viewer prints pages as images: each page
// rasterized in colour by poppler at the device's resolution, fitted whole
// on the printable page (its aspect ratio kept, at the top left) and drawn
// as bitmaps of bands (pdf_page_bands.h), which the driver's stretch hook
// takes. The stretches of rows are rendered on several threads
// (pdf_stretch_queue.h) and recorded in page order.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document.h"

namespace faxprint {

// The largest PDF file read.
inline constexpr std::uintmax_t kLargestPdfFileBytes = std::uintmax_t{1} << 30;

// Where a page of `width_pt` x `height_pt` points (1/72 inch) goes: its
// raster at the device's resolution and that raster's rectangle on the
// printable page.
struct PdfPagePlacement {
  std::uint32_t raster_width_px = 0;
  std::uint32_t raster_height_px = 0;
  RECTL destination{};
};

// PlacePdfPage answers the placement, nullopt when the page is empty or its
// raster would be larger than an image may be (image_pages.h limits).
std::optional<PdfPagePlacement> PlacePdfPage(double width_pt, double height_pt, const DeviceFrame& device);

// IsPdfFile tells a PDF file by its first bytes ("%PDF-").
bool IsPdfFile(std::span<const std::uint8_t> bytes);

// OpenPdfDocument takes a PDF file's bytes; nullptr with `error` set when
// poppler cannot read it ("not a readable PDF file"), it is encrypted
// ("encrypted PDF files are not printed"), or it has no pages.
std::unique_ptr<Document> OpenPdfDocument(std::vector<std::uint8_t> bytes, std::string& error);

}  // namespace faxprint
