// Test support for the drawing hooks: a PDEV made with NewPdev whose sheet
// geometry and page buffer are set by hand, its device surface (dhpdev = the
// PDEV), and engine bitmaps made from the raster model's test bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "pdev.h"
#include "pdev_registry.h"
#include "platform/gdi/engine_objects.h"
#include "platform/gdi/winddi.h"
#include "raster/raster_reference.h"

namespace harlune::testing {

using raster::testing::TestBitmap;

// DeviceSheet: a live PDEV with a width x height sheet at `dpi`, one page a
// sheet, and the locked device surface the hooks draw on.
class DeviceSheet {
 public:
  DeviceSheet(LONG width, LONG height, LONG dpi = 200, bool surface24 = false) {
    pdev_ = NewPdev();
    PageGeometry& g = pdev_->page.geometry;
    g.dpi = dpi;
    g.r = dpi / 100;
    g.paper_width_px = width;
    g.paper_height_px = height;
    g.bitmap_width_px = width;
    g.bitmap_height_px = height;
    g.row_bytes = (width + 31) / 32 * 4;
    g.bitmap_bytes = g.row_bytes * height;
    pdev_->row_bytes = g.row_bytes;
    pdev_->sheet_size = {width, height};
    pdev_->surface24 = surface24;
    page_.assign(2 * static_cast<std::size_t>(g.bitmap_bytes), 0xFF);
    pdev_->page_bitmap = page_.data();
    surface_ = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev_), SIZEL{width, height},
                                      surface24 ? BMF_24BPP : BMF_1BPP);
    so_ = EngLockSurface(surface_);
    so_->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  }
  ~DeviceSheet() {
    EngUnlockSurface(so_);
    EngDeleteSurface(surface_);
    FreePdev(pdev_);
  }
  DeviceSheet(const DeviceSheet&) = delete;
  DeviceSheet& operator=(const DeviceSheet&) = delete;

  PDEV& pdev() { return *pdev_; }
  SURFOBJ* surface() { return so_; }
  LONG width() const { return pdev_->page.geometry.bitmap_width_px; }
  LONG height() const { return pdev_->page.geometry.bitmap_height_px; }
  LONG row_bytes() const { return pdev_->page.geometry.row_bytes; }
  std::vector<BYTE>& page() { return page_; }

  bool Pixel(LONG x, LONG y) const {
    return ((page_[static_cast<std::size_t>(y) * row_bytes() + x / 8] >> (7 - x % 8)) & 1) != 0;
  }
  void SetPixel(LONG x, LONG y, bool white) {
    BYTE& b = page_[static_cast<std::size_t>(y) * row_bytes() + x / 8];
    const auto bit = static_cast<BYTE>(0x80 >> (x % 8));
    b = static_cast<BYTE>(white ? (b | bit) : (b & ~bit));
  }
  // The page copied into, or compared with, a model bitmap of the sheet's size.
  void CopyTo(TestBitmap& model) const {
    for (LONG y = 0; y < height(); ++y)
      for (LONG x = 0; x < width(); ++x) model.SetPixel(x, y, Pixel(x, y));
  }
  void CopyFrom(const TestBitmap& model) {
    for (LONG y = 0; y < height(); ++y)
      for (LONG x = 0; x < width(); ++x) SetPixel(x, y, model.Pixel(x, y));
  }
  // The number of pixels that differ from the model (0 when equal).
  int Differences(const TestBitmap& model) const {
    int count = 0;
    for (LONG y = 0; y < height(); ++y)
      for (LONG x = 0; x < width(); ++x) count += Pixel(x, y) != model.Pixel(x, y) ? 1 : 0;
    return count;
  }

 private:
  PDEV* pdev_ = nullptr;
  std::vector<BYTE> page_;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// MonoImage is a 1-bit engine image with the pixels of `bits` and the
// colours `colour0` (0 bits) and `colour1` (1 bits).
inline platform::gdi::Bitmap MonoImage(const TestBitmap& bits, COLORREF colour0, COLORREF colour1) {
  platform::gdi::Bitmap image =
      platform::gdi::Bitmap::Blank(BMF_1BPP, bits.Width(), bits.Height(), {colour0, colour1});
  const std::size_t stride = image.row_bytes();
  for (LONG y = 0; y < bits.Height(); ++y) {
    for (LONG x = 0; x < bits.Width(); ++x) {
      if (bits.Pixel(x, y)) image.bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return image;
}

// Image24 is a 24-bit image whose pixel (x, y) is `colour_of(x, y)` (0x00BBGGRR).
template <typename ColourOf>
platform::gdi::Bitmap Image24(LONG width, LONG height, ColourOf colour_of) {
  platform::gdi::Bitmap image = platform::gdi::Bitmap::Blank(BMF_24BPP, width, height);
  const std::size_t stride = image.row_bytes();
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const COLORREF c = colour_of(x, y);
      BYTE* p = &image.bits[static_cast<std::size_t>(y) * stride + 3 * static_cast<std::size_t>(x)];
      p[0] = static_cast<BYTE>((c >> 16) & 0xFF);  // blue
      p[1] = static_cast<BYTE>((c >> 8) & 0xFF);   // green
      p[2] = static_cast<BYTE>(c & 0xFF);          // red
    }
  }
  return image;
}

}  // namespace harlune::testing
