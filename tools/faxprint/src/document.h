// A document faxprint prints: its pages drawn one at a time for a device,
// so that only one page's drawing is ever in memory (a PDF page rasterized
// at 600 dpi is a hundred megabytes).
//
//   ReadDocument(path)          told apart by content: "%PDF-" a PDF file,
//                               PBM or PNG magic an image; else a ".txt"
//                               name plain UTF-8 text; else an error
//   document->ForEachPage(device, sink)   each page's drawing to `sink`
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/driver_host.h"

namespace faxprint {

// The device a document is drawn for, as the driver's GDIINFO says it.
struct DeviceFrame {
  std::uint32_t width_px = 0;   // ulHorzRes: the printable page
  std::uint32_t height_px = 0;  // ulVertRes
  std::uint32_t dpi_x = 0;      // ulLogPixelsX
  std::uint32_t dpi_y = 0;      // ulLogPixelsY
};
DeviceFrame DeviceFrameOf(const GDIINFO& device);

// Takes one band of a page drawn in bands; false stops the page.
using BandSink = std::function<bool(const platform::gdi::BitmapDraw&)>;

// One page's drawing: a bitmap, bands of one, runs of text, or none of
// them (a blank page). A page in bands is made while it is drawn: `bands`
// hands each band that holds ink to the sink in turn, so that no more than
// a band of the page is ever in memory; false with `error` set when a band
// cannot be made, false with `error` empty when the sink stopped.
struct PageContent {
  std::optional<platform::gdi::BitmapDraw> bitmap;
  std::function<bool(const BandSink& sink, std::string& error)> bands;
  std::vector<platform::gdi::TextDraw> texts;
};

// Takes one page; false stops the document (the sink has said why).
using PageSink = std::function<bool(const PageContent&)>;

class Document {
 public:
  virtual ~Document() = default;
  // ForEachPage gives each page in turn to `sink`. False with `error` set
  // when a page cannot be made for this device; false with `error` empty
  // when the sink stopped.
  virtual bool ForEachPage(const DeviceFrame& device, const PageSink& sink, std::string& error) const = 0;
  // CheckPages says before a job starts whether every page can be made for
  // this device, so that a page too large for it fails nothing half-done.
  // False with `error` set, naming the page and the limit.
  virtual bool CheckPages(const DeviceFrame&, std::string&) const { return true; }
  // PageCount is the number of pages when it is known before drawing (a
  // text's pages are known only as it is laid out).
  virtual std::optional<std::size_t> PageCount() const { return std::nullopt; }
};

// A document read from a file, or why there is none.
struct DocumentRead {
  std::unique_ptr<Document> document;
  std::string error;  // names the file; empty when read
};

// ReadDocument reads and checks the whole file (bounded) before anything
// prints: a PDF that is encrypted or broken, an image that is bad, a file of
// no known kind is an error.
DocumentRead ReadDocument(const std::filesystem::path& path);

}  // namespace faxprint
