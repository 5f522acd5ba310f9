// The scaler's core against the independent model of stretch_model.h: the
// stepping, every source format, thresholding, flips, clip edges, zoom,
// transparency, refusals and broken run-length data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "stretch_model.h"

namespace harlune::raster {
namespace {

using testing::DestinationOf;
using testing::EncodedSource;
using testing::EncodeRle;
using testing::EncodeUncompressed;
using testing::ModelDraw;
using testing::ModelImage;
using testing::ModelStretch;
using testing::TestBitmap;
using testing::UniformInt;

constexpr ULONG kSourceCopy = 0x00CC0020;

// Draws src onto page through StretchDIB with the model's rectangles and clip and no brush. A
// flipped model negates the header's height, and the ROP3 byte is shifted into bits 16 to 23. The
// return is StretchDIB's own: -1 where the refusal test expects it, and at least 0 for the random
// draws.
int Draw(TestBitmap& page, const ModelStretch& m, const EncodedSource& src, const StretchZoom& zoom = {},
         const StretchOptions* options = nullptr, LONG x_src = 0, LONG y_src = 0) {
  const StretchDestinationBitmap dest = DestinationOf(page);
  StretchSourceHeader header = src.header;
  if (m.flip_source) header.biHeight = -header.biHeight;
  return StretchDIB(dest, {}, zoom, m.x_dst, m.y_dst, m.cx_dst, m.cy_dst, x_src, y_src, m.cx_src, m.cy_src, src.bits,
                    header, static_cast<ULONG>(m.rop3) << 16, nullptr, options, m.clip, src.palette);
}

// A one-row (or one-column) black-and-white image with one black pixel.
ModelImage OneBlack(LONG width, LONG height, LONG black_x, LONG black_y) {
  // Colours and indexes run row by row, with x fastest; index 0 is black and index 1 is white,
  // matching kBlackWhite.
  ModelImage image{width, height, {}, {}};
  for (LONG y = 0; y < height; ++y) {
    for (LONG x = 0; x < width; ++x) {
      const bool black = x == black_x && y == black_y;
      image.colours.push_back(black ? kBlack : kWhite);
      image.indexes.push_back(black ? 0 : 1);
    }
  }
  return image;
}

const std::vector<ULONG> kBlackWhite = {kBlack, kWhite};

TEST(StretchDib, ColumnsRepeatAndDropAsTheStepsSay) {
  struct Case {
    LONG cx_src, cx_dst;
    std::vector<LONG> source_of_column;
  };
  // Each list gives the source column that every destination column shows. 3 columns onto 7 repeat
  // as 2, 2, 3, and 3 onto 2 keep columns 0 and 2, dropping the middle one.
  const Case cases[] = {
      {3, 7, {0, 0, 1, 1, 2, 2, 2}},
      {3, 2, {0, 2}},
      {2, 5, {0, 0, 1, 1, 1}},
      {5, 5, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Making each source column black in turn checks the whole mapping. Pixel is true for a white
    // (set) bit.
    for (LONG black = 0; black < c.cx_src; ++black) {
      SCOPED_TRACE(std::to_string(c.cx_src) + "->" + std::to_string(c.cx_dst) + " black " + std::to_string(black));
      TestBitmap page(16, 1);
      page.Fill(0xFF);
      const EncodedSource src = EncodeUncompressed(OneBlack(c.cx_src, 1, black, 0), 1, kBlackWhite);
      Draw(page, {0, 0, c.cx_dst, 1, c.cx_src, 1, {0, 0, 16, 1}}, src);
      for (LONG x = 0; x < c.cx_dst; ++x) EXPECT_EQ(page.Pixel(x, 0), c.source_of_column[x] != black) << "x " << x;
    }
  }
}

// A source rectangle that starts inside a byte (1 and 4 bits) starts at its
// own first pixel, in every format: the pixel at xSrc lands on xDst.
TEST(StretchDib, SourceRectangleStartsAtItsOwnFirstPixel) {
  for (const int bits : {1, 4, 8, 16, 24, 32}) {
    for (LONG x_src : {1, 5, 7, 8, 9, 13}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, xSrc " + std::to_string(x_src));
      TestBitmap page(16, 1);
      page.Fill(0xFF);
      std::vector<ULONG> palette;
      // For 4 and 8 bits every palette entry is white except entry 0, so only the single pixel of
      // index 0 can print black.
      if (bits <= 8) palette = bits == 1 ? kBlackWhite : std::vector<ULONG>(std::size_t{1} << bits, kWhite);
      if (bits <= 8) palette[0] = kBlack;
      const EncodedSource src = EncodeUncompressed(OneBlack(20, 1, x_src, 0), bits, palette);
      // Four source columns starting at x_src go onto page columns 3 to 6 at 1:1. The source is 20
      // wide, so x_src + 3 stays inside it, and only column 3, which shows x_src itself, may turn
      // black.
      ModelStretch m{3, 0, 4, 1, 4, 1, {0, 0, 16, 1}};
      Draw(page, m, src, {}, nullptr, x_src, 0);
      for (LONG x = 0; x < 16; ++x) EXPECT_EQ(page.Pixel(x, 0), x != 3) << "x " << x;
    }
  }
}

TEST(StretchDib, RowsRepeatAndDropAsTheStepsSay) {
  // Rows run upward from the lowest (cy positive): drawing index j is row
  // cy_dst - 1 - j.
  struct Case {
    LONG cy_src, cy_dst;
    std::vector<LONG> source_of_drawn_row;
  };
  const Case cases[] = {{2, 3, {0, 1, 1}}, {3, 2, {0, 2}}, {3, 7, {0, 0, 1, 1, 2, 2, 2}}};
  for (const Case& c : cases) {
    for (LONG black = 0; black < c.cy_src; ++black) {
      SCOPED_TRACE(std::to_string(c.cy_src) + "->" + std::to_string(c.cy_dst) + " black " + std::to_string(black));
      TestBitmap page(8, 8);
      page.Fill(0xFF);
      const EncodedSource src = EncodeUncompressed(OneBlack(1, c.cy_src, 0, black), 1, kBlackWhite);
      Draw(page, {0, 0, 1, c.cy_dst, 1, c.cy_src, {0, 0, 8, 8}}, src);
      for (LONG j = 0; j < c.cy_dst; ++j) {
        EXPECT_EQ(page.Pixel(0, c.cy_dst - 1 - j), c.source_of_drawn_row[j] != black) << "j " << j;
      }
    }
  }
}

// A random image for a format: indexes within the format, colours that the
// format holds exactly.
struct Format {
  const char* name;
  int bits;
  bool rle;
};
constexpr Format kFormats[] = {{"1", 1, false},   {"4", 4, false},   {"8", 8, false},  {"16", 16, false},
                               {"24", 24, false}, {"32", 32, false}, {"rle4", 4, true}, {"rle8", 8, true}};

EncodedSource RandomSource(std::mt19937& random, const Format& f, LONG width, LONG height, ModelImage& image) {
  image = {width, height, {}, {}};
  std::vector<ULONG> palette;
  if (f.bits <= 8) {
    // One-bit palettes have two entries; 4 and 8 bits fill every entry their indexes can reach, 16
    // and 256.
    const int entries = f.bits == 1 ? 2 : (1 << f.bits);
    for (int i = 0; i < entries; ++i) palette.push_back(testing::RandomColour(random));
  }
  for (LONG i = 0; i < width * height; ++i) {
    if (f.bits <= 8) {
      // Runs of equal indexes, so the run-length encoders have runs to make.
      const BYTE index = (i > 0 && UniformInt(random, 0, 2) != 0) ? image.indexes.back()
                                                                  : static_cast<BYTE>(UniformInt(random, 0, static_cast<int>(palette.size()) - 1));
      image.indexes.push_back(index);
      image.colours.push_back(palette[index]);
    } else {
      ULONG c = testing::RandomColour(random);
      // Keeping only the top five bits of each channel gives colours the 16-bit encoding holds
      // exactly, as the byte-for-byte comparison with the model needs.
      if (f.bits == 16) c &= 0xF8F8F8;
      image.colours.push_back(c);
    }
  }
  if (f.rle) return EncodeRle(image, f.bits, palette, UniformInt(random, 0, 1) == 1);
  return EncodeUncompressed(image, f.bits, palette);
}

TEST(StretchDib, EveryFormatMatchesTheModel) {
  std::mt19937 random(20240611);
  for (const Format& f : kFormats) {
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(std::string(f.name) + " round " + std::to_string(round));
      ModelImage image;
      const LONG cx_src = UniformInt(random, 1, 20), cy_src = UniformInt(random, 1, 12);
      const EncodedSource src = RandomSource(random, f, cx_src, cy_src, image);
      TestBitmap page(UniformInt(random, 1, 70), UniformInt(random, 1, 30));
      page.Randomize(random);
      ModelStretch m{};
      m.x_dst = UniformInt(random, 0, page.Width());
      m.cx_dst = UniformInt(random, 1, 45);
      m.cx_src = cx_src;
      m.cy_src = cy_src;
      // Rows may leave the page only at the end the drawing runs to: the
      // setup's cut at the start it starts from is checked by the property
      // test below.
      const bool downward = UniformInt(random, 0, 1) == 1;
      const LONG rows = UniformInt(random, 1, downward ? page.Height() : 30);
      // Downward (negative cy_dst), the rows are y_dst - rows to y_dst - 1, so a y_dst in [rows,
      // height] keeps them on the page. Upward, the rows are y_dst to y_dst + rows - 1, and they
      // may start as far as five rows plus the whole drawing above the page.
      m.y_dst = downward ? UniformInt(random, rows, page.Height()) : UniformInt(random, -5, page.Height()) - rows;
      // An upward drawing that would pass the last page row is moved up so it ends on that row.
      if (!downward && m.y_dst + rows > page.Height()) m.y_dst = page.Height() - rows;
      m.cy_dst = downward ? -rows : rows;
      m.flip_source = !downward && UniformInt(random, 0, 3) == 0;
      // A flipped source takes a fresh y_dst from 0 to the page height, and the clamp above does
      // not limit it.
      if (m.flip_source) m.y_dst = UniformInt(random, 0, page.Height());
      m.rop3 = static_cast<BYTE>(UniformInt(random, 0, 255));
      // Clips that cut columns at any bit; rows are cut only at the far end
      // of the drawing, which the model follows exactly.
      m.clip.left = UniformInt(random, -3, page.Width());
      m.clip.right = UniformInt(random, m.clip.left, page.Width() + 3);
      m.clip.top = -2;
      m.clip.bottom = page.Height() + 2;
      SCOPED_TRACE("page " + std::to_string(page.Width()) + "x" + std::to_string(page.Height()) + " dst " +
                   std::to_string(m.x_dst) + "," + std::to_string(m.y_dst) + " " + std::to_string(m.cx_dst) + "x" +
                   std::to_string(m.cy_dst) + " src " + std::to_string(m.cx_src) + "x" + std::to_string(m.cy_src) +
                   " clip " + std::to_string(m.clip.left) + ".." + std::to_string(m.clip.right) +
                   (m.flip_source ? " flipped" : ""));
      // The model draws on a copy of the starting page, and the engine's bytes must equal that
      // copy exactly.
      TestBitmap expected = page;
      ModelDraw(m, image, expected);
      EXPECT_GE(Draw(page, m, src), 0);
      EXPECT_EQ(page.Bytes(), expected.Bytes());
    }
  }
}

TEST(StretchDib, NothingOutsideTheClipChangesForAnyRectangle) {
  std::mt19937 random(7);
  for (const Format& f : kFormats) {
    for (int round = 0; round < 80; ++round) {
      SCOPED_TRACE(std::string(f.name) + " round " + std::to_string(round));
      ModelImage image;
      const LONG cx_src = UniformInt(random, 1, 20), cy_src = UniformInt(random, 1, 20);
      const EncodedSource src = RandomSource(random, f, cx_src, cy_src, image);
      TestBitmap page(UniformInt(random, 1, 60), UniformInt(random, 1, 30));
      page.Randomize(random);
      const TestBitmap before = page;
      ModelStretch m{};
      // Rectangles may lie partly or wholly off the page in any direction, rows may run either
      // way, the clip may be empty (right equals left), and the source offset may fall before the
      // image. Only pixels outside the clip are checked.
      m.x_dst = UniformInt(random, -80, 80);
      m.y_dst = UniformInt(random, -40, 60);
      m.cx_dst = UniformInt(random, 1, 90);
      m.cy_dst = UniformInt(random, -50, 50);
      // A zero height is replaced by 1, so each round has rows to draw.
      if (m.cy_dst == 0) m.cy_dst = 1;
      m.cx_src = cx_src;
      m.cy_src = cy_src;
      m.clip = {UniformInt(random, -10, 70), UniformInt(random, -10, 40), 0, 0};
      m.clip.right = m.clip.left + UniformInt(random, 0, 40);
      m.clip.bottom = m.clip.top + UniformInt(random, 0, 30);
      m.rop3 = static_cast<BYTE>(UniformInt(random, 0, 255));
      Draw(page, m, src, {}, nullptr, UniformInt(random, -4, 4), UniformInt(random, -4, 4));
      for (LONG y = 0; y < page.Height(); ++y) {
        for (LONG x = 0; x < page.Width(); ++x) {
          // The clip is half-open: left and top are inside, right and bottom are outside.
          const bool inside = x >= m.clip.left && x < m.clip.right && y >= m.clip.top && y < m.clip.bottom;
          if (!inside) {
            ASSERT_EQ(page.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(StretchDib, EachRowPlotsTheDestinationWidthInsideTheClip) {
  // Black source, whitened page, source copy: exactly the destination
  // rectangle within the clip turns black.
  for (const auto& [x_dst, cx_dst, cx_src, clip_left, clip_right] :
       std::vector<std::array<LONG, 5>>{{3, 10, 4, 0, 64}, {0, 13, 40, 3, 13}, {5, 50, 7, 9, 31}, {1, 2, 9, 0, 64}}) {
    SCOPED_TRACE(std::to_string(x_dst) + " " + std::to_string(cx_dst) + " " + std::to_string(cx_src));
    TestBitmap page(64, 4);
    page.Fill(0xFF);
    ModelImage image{cx_src, 1, std::vector<ULONG>(static_cast<std::size_t>(cx_src), kBlack),
                     std::vector<BYTE>(static_cast<std::size_t>(cx_src), 0)};
    // Each tuple is x_dst, cx_dst, cx_src, clip left and clip right. Rows 1 and 2 are drawn upward
    // from y_dst 1, from an 8-bit all-index-0 source whose one palette entry is black.
    Draw(page, {x_dst, 1, cx_dst, 2, cx_src, 1, {clip_left, 0, clip_right, 4}}, EncodeUncompressed(image, 8, {kBlack}));
    for (LONG y = 0; y < 4; ++y) {
      for (LONG x = 0; x < 64; ++x) {
        // Black exactly where the destination rectangle and the clip overlap. With {0, 13, 40, 3,
        // 13} that is columns 3 to 12, even though 40 source columns are reduced onto 13.
        const bool black = y >= 1 && y < 3 && x >= x_dst && x < x_dst + cx_dst && x >= clip_left && x < clip_right;
        EXPECT_EQ(page.Pixel(x, y), !black) << x << "," << y;
      }
    }
  }
}

TEST(StretchDib, GreyRampThresholdsAgainstTheMatrix) {
  ModelImage image{256, 16, {}, {}};
  std::vector<ULONG> greys;
  for (int g = 0; g < 256; ++g) greys.push_back(MakeColour(static_cast<BYTE>(g), static_cast<BYTE>(g), static_cast<BYTE>(g)));
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 256; ++x) {
      image.indexes.push_back(static_cast<BYTE>(x));
      image.colours.push_back(greys[static_cast<std::size_t>(x)]);
    }
  }
  TestBitmap page(256, 16);
  // Index x is grey x. Drawing downward from y_dst 16 over 16 rows covers page rows 0 to 15, so
  // every row of the 16 x 16 matrix meets all 256 greys.
  Draw(page, {0, 16, 256, -16, 256, 16, {0, 0, 256, 16}}, EncodeUncompressed(image, 8, greys));
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 256; ++x) {
      int threshold = 255 - kHalftoneMatrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x % 16)];
      // Clamping to 1..254 makes grey 0 always black and grey 255 always white, whatever the
      // matrix entry. An entry e with 255 - e = 0 still needs grey 1 to print white.
      threshold = std::clamp(threshold, 1, 254);
      ASSERT_EQ(page.Pixel(x, y), x >= threshold) << x << "," << y;
    }
  }
}

TEST(StretchDib, PureRedIsGrey76) {
  // A 24-bit image keeps no indexes, and the colour list is all pure red. Since every pixel is
  // equal, the direction of the rows does not matter. The test expects red to convert to grey 76
  // and then threshold like the ramp.
  ModelImage image{16, 16, std::vector<ULONG>(256, MakeColour(255, 0, 0)), {}};
  TestBitmap page(16, 16);
  Draw(page, {0, 0, 16, 16, 16, 16, {0, 0, 16, 16}}, EncodeUncompressed(image, 24, {}));
  for (LONG y = 0; y < 16; ++y) {
    for (LONG x = 0; x < 16; ++x) {
      const int threshold = std::clamp(255 - int{kHalftoneMatrix[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]}, 1, 254);
      EXPECT_EQ(page.Pixel(x, y), 76 >= threshold);
    }
  }
}

TEST(StretchDib, FlipsFollowTheDirectionOfTheRows) {
  // A source whose memory row 0 is black: drawn upward it lands at the
  // bottom; drawn downward, or from a source of negative height, at the top.
  struct Case {
    const char* name;
    LONG y_dst, cy_dst;
    bool flip_source;
    LONG black_row;
  };
  // Memory row 0 is the first 8 pixels. The expected black page row is 3 for upward, 0 for
  // downward, and 0 again when the negated height reverses the source.
  const Case cases[] = {{"upward", 0, 4, false, 3}, {"downward", 4, -4, false, 0}, {"negative height", 0, 4, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap page(8, 4);
    page.Fill(0xFF);
    ModelStretch m{0, c.y_dst, 8, c.cy_dst, 8, 4, {0, 0, 8, 4}};
    m.flip_source = c.flip_source;
    ModelImage image{8, 4, {}, {}};
    for (LONG i = 0; i < 32; ++i) {
      image.indexes.push_back(i < 8 ? 0 : 1);
      image.colours.push_back(i < 8 ? kBlack : kWhite);
    }
    Draw(page, m, EncodeUncompressed(image, 1, kBlackWhite));
    for (LONG y = 0; y < 4; ++y) EXPECT_EQ(page.Pixel(2, y), y != c.black_row) << y;
  }
}

TEST(StretchDib, TransparentZeroBitsLeaveThePage) {
  ModelImage image = OneBlack(8, 1, 2, 0);
  TestBitmap page(16, 1);
  page.Fill(0x55);
  // The test expects these options to leave the page untouched where the source's index-0 (black)
  // pixels fall. Doubling 8 columns onto 16 puts source column 2 on page columns 4 and 5.
  const StretchOptions options{0, 1};
  Draw(page, {0, 0, 16, 1, 8, 1, {0, 0, 16, 1}}, EncodeUncompressed(image, 1, kBlackWhite), {}, &options);
  for (LONG x = 0; x < 16; ++x) {
    // Bit 7 - x % 8 of 0x55 is the page's starting pixel: x = 4 reads bit 3, which is 0 (black),
    // and x = 5 reads bit 2, which is 1 (white).
    const bool before = ((0x55 >> (7 - x % 8)) & 1) != 0;
    EXPECT_EQ(page.Pixel(x, 0), (x == 4 || x == 5) ? before : true) << x;
  }
}

TEST(StretchDib, ZoomScalesTheDestinationOrCutsTheSource) {
  // Zoom 500: destination and clip halve. Zoom 2000 without computed zoom:
  // the unchanged destination shows the first half of the source columns
  // and the second half of its rows in memory order.
  ModelImage image{8, 8, {}, {}};
  for (LONG y = 0; y < 8; ++y) {
    for (LONG x = 0; x < 8; ++x) {
      // Memory rows 0 to 3 are white on the left half, and rows 4 to 7 are white on the right
      // half. Their left columns 0 to 3 are therefore the black block the second case expects.
      const bool white = (x < 4) != (y >= 4);  // black where x >= 4 xor memory row >= 4... see below
      image.indexes.push_back(white ? 1 : 0);
      image.colours.push_back(white ? kWhite : kBlack);
    }
  }
  const EncodedSource src = EncodeUncompressed(image, 1, kBlackWhite);
  {
    TestBitmap page(32, 32);
    page.Fill(0xFF);
    // At zoom 500, the 16 x 16 destination and the 32 x 32 clip must draw like an 8 x 8
    // destination with a 16 x 16 clip, as the model computes it.
    Draw(page, {0, 0, 16, 16, 8, 8, {0, 0, 32, 32}}, src, {true, 500, false});
    TestBitmap expected(32, 32);
    expected.Fill(0xFF);
    ModelDraw({0, 0, 8, 8, 8, 8, {0, 0, 16, 16}}, image, expected);
    EXPECT_EQ(page.Bytes(), expected.Bytes());
  }
  {
    TestBitmap page(16, 16);
    page.Fill(0xFF);
    // At zoom 2000 the 8 x 8 destination stays as given, and every pixel of it must come out
    // black.
    Draw(page, {0, 0, 8, 8, 8, 8, {0, 0, 16, 16}}, src, {true, 2000, false});
    // Source columns 0..3 and memory rows 4..7: all black (x < 4, y >= 4).
    for (LONG y = 0; y < 8; ++y) {
      for (LONG x = 0; x < 8; ++x) EXPECT_FALSE(page.Pixel(x, y)) << x << "," << y;
    }
  }
}

TEST(StretchDib, RefusesWhatItCannotStepOrRead) {
  const EncodedSource one = EncodeUncompressed(OneBlack(4, 4, 0, 0), 1, kBlackWhite);
  // A 16-bit encoding labelled RLE8 and a 1-bit encoding relabelled as 2 bits are both refused.
  EncodedSource rle16 = EncodeUncompressed(OneBlack(4, 4, 0, 0), 16, {});
  rle16.header.biCompression = kStretchRle8;
  EncodedSource two_bits = one;
  two_bits.header.biBitCount = 2;
  struct Case {
    const char* name;
    ModelStretch m;
    const EncodedSource* src;
  };
  // The fields run x_dst, y_dst, cx_dst, cy_dst, cx_src, cy_src, clip; 40000, -70000 and 65537 are
  // the out-of-range sizes.
  const Case cases[] = {
      {"zero width", {0, 0, 0, 4, 4, 4, {0, 0, 8, 8}}, &one},
      {"zero source height", {0, 0, 4, 4, 4, 0, {0, 0, 8, 8}}, &one},
      {"width past 16 bits", {0, 0, 40000, 4, 4, 4, {0, 0, 8, 8}}, &one},
      {"height past 16 bits", {0, 0, 4, -70000, 4, 4, {0, 0, 8, 8}}, &one},
      {"source width past 16 bits", {0, 0, 4, 4, 65537, 4, {0, 0, 8, 8}}, &one},
      {"negative width", {8, 0, -4, 4, 4, 4, {0, 0, 8, 8}}, &one},
      {"compressed 16 bits", {0, 0, 4, 4, 4, 4, {0, 0, 8, 8}}, &rle16},
      {"2 bits", {0, 0, 4, 4, 4, 4, {0, 0, 8, 8}}, &two_bits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap page(8, 8);
    page.Fill(0xFF);
    EXPECT_EQ(Draw(page, c.m, *c.src), -1);
    // A refusal returns -1 and leaves the 8 x 8 one-bit page exactly as filled: eight bytes, all
    // 0xFF.
    EXPECT_EQ(page.Bytes(), std::vector<BYTE>(8, 0xFF));
  }
}

TEST(StretchDib, BrokenRunLengthDataEndsTheBitmap) {
  // RLE8, 4 x 3 source drawn 1:1 downward on a white page; index 1 is black,
  // index 0 (and every pixel the data does not give) white.
  struct Case {
    const char* name;
    std::vector<BYTE> data;
    std::vector<std::string> rows;  // expected page rows, '#' black
  };
  // The bytes follow RLE8: a count then an index, with 0 0 ending a line, 0 1 ending the bitmap, 0
  // 2 dx dy moving, and 0 n copying n literal indexes. Data that simply stops keeps what was
  // given, and a run too long for the row is cut at the row's end. An absolute run the data cannot
  // hold, a truncated delta, or a delta leaving the row or bitmap leaves the whole page white
  // here, even the pixel given before it.
  const Case cases[] = {
      {"whole", {4, 1, 0, 0, 4, 1, 0, 0, 4, 1, 0, 0, 0, 1}, {"####", "####", "####"}},
      {"end of bitmap early", {4, 1, 0, 0, 0, 1, 4, 1}, {"####", "....", "...."}},
      {"missing end", {2, 1, 0, 0, 3, 1}, {"##..", "###.", "...."}},
      {"run past the row", {200, 1, 0, 0, 1, 1, 0, 0, 0, 1}, {"####", "#...", "...."}},
      {"absolute run past the row", {0, 6, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0, 1}, {"####", "#...", "...."}},
      {"absolute run past the data", {1, 1, 0, 200, 1, 1}, {"....", "....", "...."}},
      {"delta past the row", {1, 1, 0, 2, 9, 0, 1, 1}, {"....", "....", "...."}},
      {"delta past the bitmap", {1, 1, 0, 2, 0, 9}, {"....", "....", "...."}},
      {"delta within", {1, 1, 0, 2, 1, 2, 1, 1, 0, 0, 0, 1}, {"#...", "....", "..#."}},
      {"delta cut short", {1, 1, 0, 2, 1}, {"....", "....", "...."}},
      {"empty", {}, {"....", "....", "...."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBitmap page(8, 3);
    page.Fill(0xFF);
    EncodedSource src;
    src.header.biWidth = 4;
    src.header.biHeight = 3;
    src.header.biBitCount = 8;
    src.header.biCompression = kStretchRle8;
    src.bits = c.data;
    src.palette = {kWhite, kBlack};
    // Drawn downward from y_dst 3, the data's first row lands on page row 0, as the "end of bitmap
    // early" case shows.
    Draw(page, {0, 3, 4, -3, 4, 3, {0, 0, 8, 3}}, src);
    for (LONG y = 0; y < 3; ++y) {
      std::string row;
      for (LONG x = 0; x < 4; ++x) row += page.Pixel(x, y) ? '.' : '#';
      EXPECT_EQ(row, c.rows[static_cast<std::size_t>(y)]) << "row " << y;
      // Columns 4 and 7, to the right of the 4-wide destination, stay white.
      EXPECT_TRUE(page.Pixel(4, y) && page.Pixel(7, y));
    }
  }
}

}  // namespace
}  // namespace harlune::raster
