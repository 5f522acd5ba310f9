// An independent model of the scaler for its tests: the mapping of
// destination columns and rows to source pixels written in closed form
// (not as the scaler's error accumulators), pixel-by-pixel thresholding,
// source images kept as colours and encoded into every source format,
// and run-length encoders of their own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "raster/stretch_dib.h"
#include "raster_reference.h"

namespace harlune::raster::testing {

// SourcePixelOf maps destination index j (0 .. dst - 1, in drawing order)
// to the source index it shows: enlarging, source pixel i covers the
// destination indexes up to q (i + 1) + floor(r (i + 1) / src); reducing,
// destination index k shows source pixel Q k + floor(r (k + 1) / dst).
inline LONG SourcePixelOf(LONG j, LONG src, LONG dst) {
  if (dst >= src) {
    const std::int64_t q = dst / src, r = dst % src;
    for (LONG i = 0; i < src; ++i) {
      if (q * (i + 1) + r * (i + 1) / src > j) return i;
    }
    return src - 1;
  }
  const std::int64_t q = src / dst, r = src % dst;
  return static_cast<LONG>(q * j + r * (j + 1) / dst);
}

inline bool ModelIsWhite(int grey, LONG x, LONG y) {
  int threshold = 255 - kHalftoneMatrix[static_cast<std::size_t>(std::abs(y) % 16)][static_cast<std::size_t>(x % 16)];
  if (threshold < 1) threshold = 1;
  if (threshold > 254) threshold = 254;
  return grey >= threshold;
}

inline int ModelGrey(ULONG colour) {
  return (3 * static_cast<int>(colour & 0xFF) + 6 * static_cast<int>((colour >> 8) & 0xFF) +
          static_cast<int>((colour >> 16) & 0xFF)) / 10;
}

// A source image as colours (0x00BBGGRR) by memory row and column, with the
// palette index of each pixel for indexed formats.
struct ModelImage {
  LONG width = 0;
  LONG height = 0;
  std::vector<ULONG> colours;
  std::vector<BYTE> indexes;
  ULONG At(LONG x, LONG y) const { return colours[static_cast<std::size_t>(y * width + x)]; }
};

// One stretch the model and the scaler both draw; the destination rows run
// upward (cy positive) or downward (cy negative) as StretchDIB takes them.
struct ModelStretch {
  LONG x_dst, y_dst, cx_dst, cy_dst;
  LONG cx_src, cy_src;
  RasterRect clip;
  BYTE rop3 = 0xCC;
  bool flip_source = false;
};

// ModelDraw draws `m` of `image` (from its memory row 0, column 0) into
// `page`, inside the clip, through the ROP with pattern byte 0xFF.
inline void ModelDraw(const ModelStretch& m, const ModelImage& image, TestBitmap& page) {
  const bool flip = m.cy_dst < 0 || m.flip_source;
  const LONG rows = std::abs(m.cy_dst);
  const LONG top = m.cy_dst < 0 ? m.y_dst + m.cy_dst : m.y_dst;
  for (LONG j = 0; j < rows; ++j) {
    const LONG y = flip ? top + j : top + rows - 1 - j;
    const LONG source_row = SourcePixelOf(j, m.cy_src, rows);
    if (y < m.clip.top || y >= m.clip.bottom || y < 0 || y >= page.Height()) continue;
    for (LONG i = 0; i < m.cx_dst; ++i) {
      const LONG x = m.x_dst + i;
      if (x < m.clip.left || x >= m.clip.right || x < 0 || x >= page.Width()) continue;
      const bool s = ModelIsWhite(ModelGrey(image.At(SourcePixelOf(i, m.cx_src, m.cx_dst), source_row)), x, y);
      page.SetPixel(x, y, ReferenceRopBit(m.rop3, true, s, page.Pixel(x, y)));
    }
  }
}

// ---- Encoders of a model image into each source format ----

struct EncodedSource {
  StretchSourceHeader header;
  std::vector<BYTE> bits;
  std::vector<ULONG> palette;
};

inline LONG RowBytes4(LONG width, int bits) { return static_cast<LONG>(((std::int64_t{width} * bits + 31) / 32) * 4); }

// EncodeUncompressed packs the image rows in memory order, each padded to
// 4 bytes; indexed formats take `image.indexes` and `palette`.
inline EncodedSource EncodeUncompressed(const ModelImage& image, int bits, const std::vector<ULONG>& palette) {
  EncodedSource out;
  const LONG row = RowBytes4(image.width, bits);
  out.header.biWidth = row;
  out.header.biHeight = image.height;
  out.header.biBitCount = static_cast<WORD>(bits);
  out.bits.assign(static_cast<std::size_t>(row * image.height), 0);
  out.palette = palette;
  for (LONG y = 0; y < image.height; ++y) {
    BYTE* r = out.bits.data() + static_cast<std::size_t>(y * row);
    for (LONG x = 0; x < image.width; ++x) {
      const ULONG c = image.At(x, y);
      const BYTE idx = image.indexes.empty() ? 0 : image.indexes[static_cast<std::size_t>(y * image.width + x)];
      const BYTE red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
      switch (bits) {
        case 1: if (idx) r[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); break;
        case 4: r[x / 2] |= static_cast<BYTE>(x % 2 == 0 ? idx << 4 : idx); break;
        case 8: r[x] = idx; break;
        case 16: {
          const unsigned w = ((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3);
          r[2 * x] = static_cast<BYTE>(w & 0xFF);
          r[2 * x + 1] = static_cast<BYTE>(w >> 8);
          break;
        }
        default: {
          const int n = bits / 8;
          r[n * x] = blue;
          r[n * x + 1] = green;
          r[n * x + 2] = red;
          break;
        }
      }
    }
  }
  return out;
}

// EncodeRle writes each row as runs of equal indexes (RLE4: a run of one
// index repeats it in both nibbles), long runs split at 255, and rows of
// many changes in absolute mode; then end of line, and end of bitmap.
inline EncodedSource EncodeRle(const ModelImage& image, int bits, const std::vector<ULONG>& palette,
                               bool absolute_mode) {
  EncodedSource out;
  out.header.biWidth = static_cast<LONG>((std::int64_t{image.width} * bits + 7) / 8);
  out.header.biHeight = image.height;
  out.header.biBitCount = static_cast<WORD>(bits);
  out.header.biCompression = bits == 8 ? kStretchRle8 : kStretchRle4;
  out.palette = palette;
  for (LONG y = 0; y < image.height; ++y) {
    const BYTE* idx = image.indexes.data() + static_cast<std::size_t>(y * image.width);
    if (absolute_mode && image.width >= 3 && image.width <= 255) {
      out.bits.push_back(0);
      out.bits.push_back(static_cast<BYTE>(image.width));
      std::vector<BYTE> data;
      for (LONG x = 0; x < image.width; ++x) {
        if (bits == 8) data.push_back(idx[x]);
        else if (x % 2 == 0) data.push_back(static_cast<BYTE>(idx[x] << 4));
        else data.back() |= idx[x];
      }
      if (data.size() % 2) data.push_back(0);
      out.bits.insert(out.bits.end(), data.begin(), data.end());
    } else {
      for (LONG x = 0; x < image.width;) {
        LONG n = 1;
        while (x + n < image.width && idx[x + n] == idx[x] && n < 255) ++n;
        out.bits.push_back(static_cast<BYTE>(n));
        out.bits.push_back(bits == 8 ? idx[x] : static_cast<BYTE>((idx[x] << 4) | idx[x]));
        x += n;
      }
    }
    out.bits.push_back(0);
    out.bits.push_back(0);
  }
  out.bits.push_back(0);
  out.bits.push_back(1);
  out.header.biSizeImage = static_cast<DWORD>(out.bits.size());
  return out;
}

inline StretchDestinationBitmap DestinationOf(TestBitmap& page) {
  StretchDestinationBitmap d;
  d.bmWidth = page.Width();
  d.bmHeight = page.Height();
  d.bmWidthBytes = static_cast<LONG>(RowBytesOf(page.Width()));
  d.bmBits = page.View().bits;
  return d;
}

}  // namespace harlune::raster::testing
