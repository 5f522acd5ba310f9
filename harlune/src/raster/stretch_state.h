// StretchState, the scaler's working state, and the steps that work on it.
// StretchDIB (stretch_dib.h) fills a fresh state for every call; the row
// drivers (stretch_drivers.cpp) walk it row by row and pixel by pixel.
//
// Positions are indexes, not pointers: the destination byte of column x in
// row y is byte x / 8 (floor) of row y, and a source byte is read through
// SourceByteAt, which answers 0xFF for anything outside the current source
// row or the source's bytes. So no step can read or write past a buffer.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/base/types.h"
#include "raster/raster_types.h"
#include "raster/rop3.h"
#include "raster/stretch_records.h"
#include "raster/stretch_rle.h"

namespace harlune::raster {

struct StretchState {
  const StretchDestinationBitmap* destination = nullptr;
  const void* owner = nullptr;
  LONG x = 0;
  LONG y = 0;
  LONG destination_width = 0;
  LONG destination_height = 0;
  LONG source_x = 0;
  LONG source_y = 0;
  LONG source_width = 0;
  LONG source_height = 0;
  std::span<const BYTE> source;  // every byte of the source
  const StretchSourceHeader* source_header = nullptr;
  ULONG rop = 0;
  const StretchBrush* brush = nullptr;
  const StretchOptions* options = nullptr;
  RasterRect clip;
  Rop3Function rop_function = nullptr;
  std::int64_t destination_row = 0;  // byte offset of row y in the page bitmap
  std::int64_t source_row = 0;       // byte offset of the current source row
  std::span<const ULONG> palette;
  LONG start_column = 0;
  LONG source_start_column = 0;      // first source pixel column read in every row
  LONG source_stride = 0;            // 0 for run-length sources
  LONG horizontal_quotient = 0;
  LONG vertical_quotient = 0;
  LONG source_row_count = 0;
  LONG source_pixel_count = 0;
  LONG repeat_count = 0;
  LONG row_repeats_left = 0;
  LONG horizontal_error = 0;
  LONG vertical_error = 0;
  LONG horizontal_remainder = 0;
  LONG vertical_remainder = 0;
  LONG vertical_divisor = 0;
  BYTE colour[3] = {};               // red, green, blue of the pixel being plotted
  LONG dither_index = 0;
  BYTE keep_mask = 0;
  BYTE pixel_byte = 0xFF;
  bool flip = false;
  int brush_level = -1;              // grey level of the brush, -1 without one

  // Run-length sources: the decoder and the current line's indexes.
  RleLineDecoder* rle = nullptr;
  std::span<BYTE> rle_line;
};

// StretchSetup prepares the stepping, cuts the rows to the clip and finds
// the first source row; false when nothing of the destination is visible or
// the run-length data ends before the first row.
bool StretchSetup(StretchState& s);

void StretchRowStart(StretchState& s);
void StretchEndRow(StretchState& s);
void StretchNextDestRow(StretchState& s);
LONG StretchNextSourceRow(StretchState& s);
void StretchRepeatCount(StretchState& s);
LONG StretchSkipCount(StretchState& s);

void PlotRgbEntry(StretchState& s, ULONG entry);
void PlotBgrPixel(StretchState& s, BYTE blue, BYTE green, BYTE red);
void PlotHighNibble(StretchState& s, BYTE byte);
void PlotLowNibble(StretchState& s, BYTE byte);
void FlushDestByte(StretchState& s);

// PaletteEntryOf is the colour of index `index`: the palette's entry, white
// for an index past its end, and without a palette a grey ramp over the
// format's indexes (1 bit: black and white).
ULONG PaletteEntryOf(const StretchState& s, ULONG index);

// SourceByteAt is byte `offset` of the current source row (uncompressed
// sources), 0xFF outside the row or the source.
BYTE SourceByteAt(const StretchState& s, std::int64_t offset);

// The fast row path (stretch_fast_rows.cpp): for the states it draws (the
// uncompressed 8-, 24- and 32-bit sources) StretchFastRows gives, bit for
// bit, the page and the result the format's row driver gives.
bool StretchHasFastRows(const StretchState& s);
LONG StretchFastRows(StretchState& s);

// Row drivers: each returns the number of source rows consumed.
using StretchRowDriver = LONG (*)(StretchState& s);
LONG StretchUp1(StretchState& s);
LONG StretchUp4(StretchState& s);
LONG StretchUp4Rle(StretchState& s);
LONG StretchUp8(StretchState& s);
LONG StretchUp8Rle(StretchState& s);
LONG StretchUp16(StretchState& s);
LONG StretchUp24(StretchState& s);
LONG StretchUp32(StretchState& s);
LONG StretchDown1(StretchState& s);
LONG StretchDown4(StretchState& s);
LONG StretchDown4Rle(StretchState& s);
LONG StretchDown8(StretchState& s);
LONG StretchDown8Rle(StretchState& s);
LONG StretchDown16(StretchState& s);
LONG StretchDown24(StretchState& s);
LONG StretchDown32(StretchState& s);

}  // namespace harlune::raster
