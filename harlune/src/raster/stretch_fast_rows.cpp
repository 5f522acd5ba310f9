// The scaler's fast row path: the same pages as the row drivers, bit for
// bit, for uncompressed 8-, 24- and 32-bit sources (a page rasterized by an
// application and its grey form), without the per-pixel work of the general
// path. What a row driver does per pixel is here done once where it is the
// same for many:
//   - the horizontal steps restart with every row, so the source column
//     under each destination pixel is worked out once for the whole call;
//   - a source row repeated for several destination rows is turned into
//     greys once;
//   - each destination row is eight greys against one threshold row a
//     byte, and the byte goes through the ROP as the general path writes it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster/bits_reversed.h"
#include "raster/halftone_matrix.h"
#include "raster/stretch_row_loop.h"
#include "raster/stretch_state.h"

namespace harlune::raster {

namespace {

constexpr LONG FloorMod8(LONG x) { return ((x % 8) + 8) % 8; }
constexpr ULONG kSourceCopyRop3 = 0xCC;

// The source column of every destination pixel one row plots, found by the
// row drivers' own horizontal steps on a copy of the state: pixels plotted
// from the row's first column up to the clip's right edge.
std::vector<LONG> ColumnSteps(const StretchState& state) {
  StretchState s = state;
  StretchRowStart(s);
  std::vector<LONG> columns;
  if (s.x >= s.clip.right) return columns;
  columns.reserve(static_cast<std::size_t>(s.clip.right - s.x));
  if (s.horizontal_quotient > 0) {
    for (LONG i = 0; i < s.source_pixel_count && s.x < s.clip.right; ++i) {
      for (LONG r = 0; r < s.repeat_count && s.x < s.clip.right; ++r, ++s.x) columns.push_back(s.source_start_column + i);
      StretchRepeatCount(s);
    }
  } else {
    LONG column = s.source_start_column;
    for (LONG plotted = 0; plotted < s.destination_width && s.x < s.clip.right; ++plotted, ++s.x) {
      columns.push_back(column);
      column += StretchSkipCount(s);
    }
  }
  return columns;
}

// Greys of the source pixels, read as the row drivers read them: bytes
// outside the row or the source are 0xFF, an index names its palette entry.
template <int kBytes>
int GreyOfBgr(const StretchState& s, const BYTE* row, LONG column) {
  const std::int64_t at = std::int64_t{column} * kBytes;
  if (row != nullptr && column >= 0 && at + 2 < s.source_stride) return GreyOfColour(row[at + 2], row[at + 1], row[at]);
  return GreyOfColour(SourceByteAt(s, at + 2), SourceByteAt(s, at + 1), SourceByteAt(s, at));
}

// True when the `count` bytes from `p` are all `value`, compared a word at a time.
bool AllBytesAre(const BYTE* p, std::size_t count, BYTE value) {
  const std::uint64_t pattern = 0x0101010101010101ull * value;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (word != pattern) return false;
  }
  for (; i < count; ++i) {
    if (p[i] != value) return false;
  }
  return true;
}

class FastRows {
 public:
  explicit FastRows(const StretchState& s)
      : columns_(ColumnSteps(s)),
        greys_(columns_.size()),
        copies_(((s.rop >> 16) & 0xFF) == kSourceCopyRop3 && s.brush_level < 0),
        columns_inside_row_(std::all_of(columns_.begin(), columns_.end(),
                                        [&](LONG column) { return column >= 0 && column < s.source_stride; })) {
    // Every row starts at the same column, so each of the sixteen matrix
    // rows gives one threshold row for all the destination rows it serves.
    const std::size_t count = columns_.size();
    const std::size_t first = static_cast<std::size_t>(std::abs(s.start_column) % 16);
    thresholds_.resize(16 * count);
    for (std::size_t row = 0; row < 16; ++row) {
      for (std::size_t k = 0; k < count; ++k) thresholds_[row * count + k] = GetThresholdTable()[row][(first + k) % 16];
    }
    if (!columns_.empty()) {
      const auto [lowest, highest] = std::minmax_element(columns_.begin(), columns_.end());
      lowest_column_ = *lowest;
      highest_column_ = *highest;
    }
    if (s.source_header->biBitCount == 8) {
      for (ULONG index = 0; index < 256; ++index) {
        const ULONG entry = PaletteEntryOf(s, index);
        grey_of_index_[index] = static_cast<BYTE>(GreyOfColour(RedOf(entry), GreenOf(entry), BlueOf(entry)));
        index_is_grey_ = index_is_grey_ && grey_of_index_[index] == index;
      }
    }
  }

  void operator()(StretchState& s) {
    if (s.source_row != greys_row_) ReadGreys(s);
    PlotRow(s);
  }

 private:
  // The current source row as greys, one a destination pixel. A row that
  // lies wholly inside the source is read directly, and where every column
  // lies inside it too without a check a pixel; any other byte by byte.
  void ReadGreys(const StretchState& s) {
    greys_row_ = s.source_row;
    const bool whole = s.source_row >= 0 && s.source_row + s.source_stride <= static_cast<std::int64_t>(s.source.size());
    const BYTE* row = whole ? s.source.data() + s.source_row : nullptr;
    const int bits = s.source_header->biBitCount;
    const std::size_t count = columns_.size();
    if (row != nullptr && bits == 8 && columns_inside_row_ && count > 0) {
      // A row whose read bytes are all one index (most often a white row
      // of a page's band) is one grey throughout, which greys_ may hold already.
      const BYTE* read = row + lowest_column_;
      if (AllBytesAre(read, static_cast<std::size_t>(highest_column_ - lowest_column_) + 1, read[0])) {
        const int grey = grey_of_index_[read[0]];
        if (greys_all_ != grey) std::fill(greys_.begin(), greys_.end(), static_cast<BYTE>(grey));
        greys_all_ = grey;
        return;
      }
      greys_all_ = -1;
      // A grey ramp's palette (an application's grey page) makes each index
      // its own grey. NB: the loops work on local pointers: a byte stored
      // through a member's would make the compiler load every member again.
      const LONG* columns = columns_.data();
      BYTE* greys = greys_.data();
      if (index_is_grey_) {
        for (std::size_t k = 0; k < count; ++k) greys[k] = row[columns[k]];
      } else {
        const BYTE* grey_of_index = grey_of_index_;
        for (std::size_t k = 0; k < count; ++k) greys[k] = grey_of_index[row[columns[k]]];
      }
      return;
    }
    greys_all_ = -1;
    for (std::size_t k = 0; k < count; ++k) {
      const LONG column = columns_[k];
      int grey;
      if (bits == 8) {
        const bool inside = row != nullptr && column >= 0 && column < s.source_stride;
        grey = grey_of_index_[inside ? row[column] : SourceByteAt(s, column)];
      } else if (bits == 24) {
        grey = GreyOfBgr<3>(s, row, column);
      } else {
        grey = GreyOfBgr<4>(s, row, column);
      }
      greys_[k] = static_cast<BYTE>(grey);
    }
  }

  // One destination row: each pixel black where its grey is below the
  // threshold, the byte written through FlushDestByte whenever x reaches a
  // byte's end, as the row drivers plot and flush pixel by pixel.
  void PlotRow(StretchState& s) const {
    const std::size_t count = greys_.size();
    const BYTE* threshold = thresholds_.data() + static_cast<std::size_t>(std::abs(s.y) % 16) * count;
    const BYTE* greys = greys_.data();
    std::size_t k = 0;
    auto plot_one = [&] {
      if (greys[k] < threshold[k]) s.pixel_byte &= static_cast<BYTE>(~(0x80u >> FloorMod8(s.x)));
      ++k;
      ++s.x;
      FlushDestByte(s);
    };
    while (k < count && FloorMod8(s.x) != 0) plot_one();
    // Whole bytes: x is at a byte's start, the pixel byte fresh.
    auto put_byte = [&](unsigned black) {
      s.pixel_byte &= static_cast<BYTE>(~black);
      s.x += 8;
      // A copy of a byte wholly inside the clip keeps nothing of the old
      // byte: it is the pixel byte itself, which the flush would write.
      if (copies_ && s.x - 8 >= s.clip.left && s.x > 0) {
        s.destination->bmBits[s.destination_row + s.x / 8 - 1] = s.pixel_byte;
        s.pixel_byte = 0xFF;
        return;
      }
      FlushDestByte(s);
    };
#if defined(__SSE2__)
    // Sixteen pixels at a time: a grey is white where it is at least its
    // threshold (the larger of the two is the grey itself); the mask has
    // pixel j in bit j, the page byte has it in bit 7 - j.
    auto black_of_sixteen = [&](std::size_t at) {
      const __m128i grey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(greys + at));
      const __m128i limit = _mm_loadu_si128(reinterpret_cast<const __m128i*>(threshold + at));
      const unsigned white = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(grey, limit), grey)));
      return ~white & 0xFFFFu;
    };
    // Once a copy's bytes lie inside the clip and the page, each is the
    // inverse of its black mask, stored as put_byte would store it; the
    // loop keeps x and the row in locals (a byte stored through the state
    // would make the compiler load the state again).
    if (copies_ && s.pixel_byte == 0xFF && s.x >= std::max<LONG>(s.clip.left, 0)) {
      BYTE* const row_bits = s.destination->bmBits + s.destination_row;
      LONG x = s.x;
      for (; count - k >= 16; k += 16, x += 16) {
        const unsigned black = black_of_sixteen(k);
        row_bits[x / 8] = static_cast<BYTE>(~kBitsReversed[black & 0xFF]);
        row_bits[x / 8 + 1] = static_cast<BYTE>(~kBitsReversed[black >> 8]);
      }
      s.x = x;
    }
    for (; count - k >= 16; k += 16) {
      const unsigned black = black_of_sixteen(k);
      put_byte(kBitsReversed[black & 0xFF]);
      put_byte(kBitsReversed[black >> 8]);
    }
#endif
    for (; count - k >= 8; k += 8) {
      unsigned black = 0;
      for (std::size_t j = 0; j < 8; ++j) black |= unsigned{greys[k + j] < threshold[k + j]} << (7 - j);
      put_byte(black);
    }
    while (k < count) plot_one();
  }

  std::vector<LONG> columns_;
  std::vector<BYTE> greys_;
  std::vector<BYTE> thresholds_;  // 16 rows of greys_.size() thresholds
  bool copies_;  // SRCCOPY without a brush: the result is the source
  bool columns_inside_row_;  // every column's byte of an 8-bit row lies in the row
  std::int64_t greys_row_ = -1;
  BYTE grey_of_index_[256] = {};
  bool index_is_grey_ = true;  // grey_of_index_[i] is i for every i
  LONG lowest_column_ = 0, highest_column_ = 0;  // of columns_
  int greys_all_ = -1;  // the grey every entry of greys_ holds, or -1
};

}  // namespace

bool StretchHasFastRows(const StretchState& s) {
  const int bits = s.source_header->biBitCount;
  return s.rle == nullptr && s.source_header->biCompression == kStretchUncompressed &&
         (bits == 8 || bits == 24 || bits == 32);
}

LONG StretchFastRows(StretchState& s) {
  FastRows rows(s);
  return RunRows(s, rows);
}

}  // namespace harlune::raster
