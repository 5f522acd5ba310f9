// The scaler's fast row path against its general, per-pixel row drivers:
// random sources of the formats the fast path draws, random rectangles that
// reach past the page on every side, random clips, ROPs, brushes, palettes
// and source offsets, onto random page bytes. Both paths must leave the same
// page bytes and answer the same count of source rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "raster/stretch_dib.h"
#include "raster_reference.h"

namespace harlune::raster {
namespace {

using testing::TestBitmap;
using testing::UniformInt;

// A source of random bytes: any byte is a pixel value, row padding included,
// so that reads past a row's pixels show as well.
struct RandomSource {
  StretchSourceHeader header;
  std::vector<BYTE> bits;
  std::vector<ULONG> palette;
};

RandomSource MakeSource(std::mt19937& random, int bits, LONG width, LONG height) {
  RandomSource source;
  const LONG row = static_cast<LONG>(((std::int64_t{width} * bits + 31) / 32) * 4);
  source.header.biWidth = row;
  source.header.biHeight = UniformInt(random, 0, 3) == 0 ? -height : height;
  source.header.biBitCount = static_cast<WORD>(bits);
  source.bits.resize(static_cast<std::size_t>(row) * static_cast<std::size_t>(height));
  for (BYTE& b : source.bits) b = static_cast<BYTE>(random() & 0xFF);
  // Sometimes fewer bytes than the rows: the last rows read as white.
  if (UniformInt(random, 0, 5) == 0) source.bits.resize(source.bits.size() / 2);
  if (bits == 8 && UniformInt(random, 0, 3) != 0) {
    // A palette of any length: indexes past its end are white.
    source.palette.resize(static_cast<std::size_t>(UniformInt(random, 1, 256)));
    for (ULONG& entry : source.palette) entry = static_cast<ULONG>(random() & 0xFFFFFF);
  }
  return source;
}

struct Stretch {
  LONG x_dst, y_dst, cx_dst, cy_dst, x_src, y_src, cx_src, cy_src;
  RasterRect clip;
  ULONG rop;
  bool has_brush;
  StretchBrush brush;
};

TEST(StretchFastRows, DrawBitForBitAsTheGeneralPathOverRandomStretches) {
  constexpr int kBits[] = {8, 24, 32};
  constexpr BYTE kRops[] = {0xCC, 0x33, 0x88, 0xEE, 0x66, 0xC0, 0xF0, 0x5A};
  std::mt19937 random(20250612);
  for (int bits : kBits) {
    for (int round = 0; round < 1500; ++round) {
      SCOPED_TRACE(std::to_string(bits) + " bits, round " + std::to_string(round));
      const LONG width = UniformInt(random, 1, 70), height = UniformInt(random, 1, 24);
      const RandomSource source = MakeSource(random, bits, width, height);
      TestBitmap page(UniformInt(random, 1, 120), UniformInt(random, 1, 40));
      page.Randomize(random);

      Stretch s{};
      s.cx_src = UniformInt(random, 1, width + 4);
      s.cy_src = UniformInt(random, 1, height + 2);
      s.x_src = UniformInt(random, -3, width);
      s.y_src = UniformInt(random, -2, height);
      // Enlarging and reducing, by whole and broken steps, 1:1 often.
      s.cx_dst = UniformInt(random, 0, 3) == 0 ? s.cx_src : UniformInt(random, 1, 150);
      s.cy_dst = UniformInt(random, 0, 3) == 0 ? s.cy_src : UniformInt(random, 1, 60);
      if (UniformInt(random, 0, 1) == 0) s.cy_dst = -s.cy_dst;
      s.x_dst = UniformInt(random, -20, page.Width() + 5);
      s.y_dst = UniformInt(random, -20, page.Height() + 20);
      s.clip.left = UniformInt(random, -10, page.Width());
      s.clip.right = UniformInt(random, s.clip.left, page.Width() + 10);
      s.clip.top = UniformInt(random, -10, page.Height());
      s.clip.bottom = UniformInt(random, s.clip.top, page.Height() + 10);
      const BYTE rop3 = UniformInt(random, 0, 1) == 0 ? kRops[UniformInt(random, 0, 7)]
                                                      : static_cast<BYTE>(UniformInt(random, 0, 255));
      s.rop = ULONG{rop3} << 16;
      s.has_brush = UniformInt(random, 0, 2) == 0;
      for (BYTE& c : s.brush.colour) c = static_cast<BYTE>(random() & 0xFF);
      SCOPED_TRACE("page " + std::to_string(page.Width()) + "x" + std::to_string(page.Height()) + " dst " +
                   std::to_string(s.x_dst) + "," + std::to_string(s.y_dst) + " " + std::to_string(s.cx_dst) + "x" +
                   std::to_string(s.cy_dst) + " src " + std::to_string(s.x_src) + "," + std::to_string(s.y_src) +
                   " " + std::to_string(s.cx_src) + "x" + std::to_string(s.cy_src) + " clip " +
                   std::to_string(s.clip.left) + "," + std::to_string(s.clip.top) + ".." +
                   std::to_string(s.clip.right) + "," + std::to_string(s.clip.bottom) + " rop " +
                   std::to_string(rop3));

      TestBitmap general = page;
      auto draw = [&](StretchRowPath path, TestBitmap& target) {
        StretchDestinationBitmap destination;
        destination.bmWidth = target.Width();
        destination.bmHeight = target.Height();
        destination.bmWidthBytes = static_cast<LONG>(RowBytesOf(target.Width()));
        destination.bmBits = target.View().bits;
        return StretchDIBOnPath(path, destination, {}, {}, s.x_dst, s.y_dst, s.cx_dst, s.cy_dst, s.x_src, s.y_src,
                                s.cx_src, s.cy_src, source.bits, source.header, s.rop,
                                s.has_brush ? &s.brush : nullptr, nullptr, s.clip, source.palette);
      };
      const int general_rows = draw(StretchRowPath::kGeneral, general);
      const int chosen_rows = draw(StretchRowPath::kChosen, page);
      EXPECT_EQ(chosen_rows, general_rows);
      ASSERT_EQ(page.Bytes(), general.Bytes());
    }
  }
}

// A page-sized stretch as a real job makes it: a 24-bit page or its 8-bit
// grey form reduced by a broken step onto a 1-bit page with the rows running
// downward, and the same page 1:1; long rows take the whole-byte loop almost
// everywhere. A page's band is mostly rows of one value (white, or a grey
// fill) between rows of ink: some 8-bit pages have runs of such rows.
TEST(StretchFastRows, DrawAWholePageAsTheGeneralPath) {
  std::mt19937 random(6);
  struct Case {
    int bits;
    LONG cx_src, cy_src, cx_dst, cy_dst;
    bool runs_of_one_value = false;
  };
  constexpr Case kCases[] = {{24, 1700, 220, 1632, 211},      {24, 1632, 211, 1632, 211},
                             {24, 800, 100, 1632, 211},       {8, 1700, 220, 1632, 211},
                             {8, 1632, 211, 1632, 211},       {8, 1700, 220, 1632, 211, true},
                             {8, 800, 100, 1632, 211, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + (c.runs_of_one_value ? "runs of one value, " : "") + std::to_string(c.cx_src) + "x" + std::to_string(c.cy_src) +
                 " onto " + std::to_string(c.cx_dst) + "x" + std::to_string(c.cy_dst));
    RandomSource source = MakeSource(random, c.bits, c.cx_src, c.cy_src);
    source.header.biHeight = c.cy_src;
    source.bits.resize(static_cast<std::size_t>(source.header.biWidth) * static_cast<std::size_t>(c.cy_src));
    if (c.runs_of_one_value) {
      // Runs of 1 to 9 rows: white, one other index, or left random.
      const auto row_bytes = static_cast<std::size_t>(source.header.biWidth);
      for (LONG y = 0; y < c.cy_src;) {
        const LONG run = std::min<LONG>(UniformInt(random, 1, 9), c.cy_src - y);
        const int kind = UniformInt(random, 0, 2);
        const BYTE value = kind == 0 ? 0xFF : static_cast<BYTE>(UniformInt(random, 0, 255));
        if (kind != 2) {
          std::fill_n(source.bits.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row_bytes),
                      static_cast<std::size_t>(run) * row_bytes, value);
        }
        y += run;
      }
    }
    TestBitmap page(1664, 230), general(1664, 230);
    page.Fill(0xFF);
    general.Fill(0xFF);
    const RasterRect clip{3, 2, 1660, 228};
    auto draw = [&](StretchRowPath path, TestBitmap& target) {
      StretchDestinationBitmap destination;
      destination.bmWidth = target.Width();
      destination.bmHeight = target.Height();
      destination.bmWidthBytes = static_cast<LONG>(RowBytesOf(target.Width()));
      destination.bmBits = target.View().bits;
      return StretchDIBOnPath(path, destination, {}, {}, 5, 4 + c.cy_dst, c.cx_dst, -c.cy_dst, 0, 0, c.cx_src, c.cy_src,
                              source.bits, source.header, 0x00CC0020, nullptr, nullptr, clip, source.palette);
    };
    EXPECT_EQ(draw(StretchRowPath::kChosen, page), draw(StretchRowPath::kGeneral, general));
    EXPECT_EQ(page.Bytes(), general.Bytes());
  }
}

}  // namespace
}  // namespace harlune::raster
