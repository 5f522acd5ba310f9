// The page record writer: header fields from the settings, the BMP header,
// and the rows placed for their side.
#include "page_record_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace harlune {
namespace {

// Reads a T from any byte offset by copying, so unaligned offsets such as 34 for a SHORT work; the
// offset must leave sizeof(T) bytes in the span.
template <typename T>
T At(std::span<const BYTE> bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof(T));
  return v;
}

// Collects UTF-16 units from the offset until a zero unit or until fewer than two bytes remain, so
// an unterminated string ends at the buffer's end.
std::u16string TextAt(std::span<const BYTE> bytes, std::size_t offset) {
  std::u16string text;
  for (std::size_t i = offset; i + 1 < bytes.size(); i += 2) {
    const char16_t c = At<char16_t>(bytes, i);
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

TEST(PageRecordWriter, BmpHeaderOfA4Sheet) {
  OutputBuffer out;
  ASSERT_TRUE(AppendBmpHeader(out, 1728, 2136));
  const auto b = std::span<const BYTE>(out.bytes());
  // 62 bytes: a 14-byte file header, a 40-byte info header and a two-entry colour table of 4 bytes
  // each.
  ASSERT_EQ(b.size(), 62u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  struct Field {
    std::size_t offset;
    DWORD value;
  };
  // Expected fields: file size 62 + 216 * 2136, pixel data at 62, info size 40, width, height,
  // image size 216 * 2136, and 7874 pixels a metre each way, which is 200 / 0.0254 for 200 dpi.
  // Colours used is 0, then palette entry 0 is black and entry 1 white.
  constexpr Field kFields[] = {{2, 62 + 216 * 2136}, {10, 62},   {14, 40},  {18, 1728},
                               {22, 2136},           {34, 216 * 2136},     {38, 7874}, {42, 7874},
                               {46, 0},              {54, 0},    {58, 0x00FFFFFF}};
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(At<DWORD>(b, f.offset), f.value);
  }
  // Planes and bits per pixel are both 1: a monochrome image.
  EXPECT_EQ(At<WORD>(b, 26), 1);
  EXPECT_EQ(At<WORD>(b, 28), 1);
}

// Zeroes the whole struct, then gives fields small non-zero values so each can be traced to a
// header field; Zoom 1250 shows up as ZoomNumber 125.
DRVSETTINGS SampleSettings() {
  DRVSETTINGS s{};
  std::memset(&s, 0, sizeof(s));
  s.CodeAIndex = 2;
  DRVBLOCKS& b = s.Blocks;
  b.OutputTray = 1;
  b.MediaType = 2;
  b.TonerSave = 1;
  b.PrivateFlag = 1;
  b.ShiftOutput = 2;
  b.Duplex = 1;
  b.Nup = 3;
  b.NupBorder = 1;
  b.NupOrder = 2;
  b.FitToPaper = 1;
  b.PaperSize = 6;
  b.Zoom = 1250;
  b.Reserved224 = 1;
  b.SubmitDocList = 1;
  b.SimpleMode = 1;
  b.JobType = 3;
  b.RotateSort = 1;
  b.Rotate180 = 1;
  b.UserInfo.SecurePrint = 1;
  const char16_t kName[] = u"alice";
  // sizeof(kName) counts the terminating zero, so the copied name ends in a zero unit for TextAt.
  std::memcpy(b.UserInfo.User.UserName, kName, sizeof(kName));
  return s;
}

// Buffer offsets of the PageHeader fields (128 + field offset) and the
// value each takes from the sample settings and inputs.
TEST(PageRecordWriter, HeadFieldsFromSettings) {
  const DRVSETTINGS s = SampleSettings();
  PageRecordInputs in;
  in.settings = &s;
  in.width_px = 1728;
  in.height_px = 2136;
  in.stride_bytes = 216;
  in.dpi = 200;
  in.landscape = true;
  in.rotate_flag = false;
  in.output_paper_code = 3;
  in.first_page_paper_code = 0;
  in.pages_per_sheet = 4;
  in.binding_edge = 1;
  in.tray = 4;
  in.copies = 7;
  in.collate = 1;
  in.slow_speed_ui = 1;
  in.driver_nup_send = 1;
  in.printer_rotate_send = 1;
  in.user_password = u"pw";
  // The head holds 128 bytes of leading fields followed by the PageHeader, so the header offsets
  // below are added to 128.
  const auto head = BuildPageRecordHead(in);
  const std::span<const BYTE> b(head);

  EXPECT_EQ(At<LONG>(b, 0), 1);       // DevId
  EXPECT_EQ(At<LONG>(b, 12), 1728);   // iBmpHdr.bmWidth
  EXPECT_EQ(At<LONG>(b, 20), 216);    // iBmpHdr.bmWidthBytes
  EXPECT_EQ(At<SHORT>(b, 34), 200);   // LogPixels
  EXPECT_EQ(TextAt(b, 36), u"Norvane Fax");
  // Length covers the packed image, 216 bytes times 2136 rows, plus the 62-byte BMP header.
  EXPECT_EQ(At<DWORD>(b, 128), 216u * 2136 + 62);  // Length
  struct Field {
    std::size_t header_offset;
    SHORT value;
    const char* name;
  };
  // Most values echo an input or setting: CopyNum 7 from copies, Casset 4 from tray, Orient 1 with
  // landscape set, MultPagePrint 3 from Nup. Paper is 0 because with more than one page a sheet
  // the first page's code, here 0, is written.
  constexpr Field kFields[] = {
      {4, 200, "Resolution"}, {6, 1728, "Width"},          {8, 2136, "Height"},        {10, 0, "Coding"},
      {12, 7, "CopyNum"},     {14, 0, "Paper (first page, N > 1)"}, {16, 1, "Orient"}, {18, 4, "Casset"},
      {20, 1, "Collated"},    {22, 2, "Priority"},         {24, 1, "Outbin"},          {26, 2, "PaperType"},
      {28, 1, "TonerSaving"}, {30, 1, "OutputOder"},       {32, 2, "Stack"},           {34, 1, "Duplex"},
      {36, 1, "DuplexBinding"}, {38, 3, "MultPagePrint"},  {40, 1, "MultPageBorder"},  {42, 2, "MultPageOrder"},
      {44, 0, "MultPageView"}, {46, 1, "Zoom"},            {48, 6, "ZoomOutputPaper"}, {50, 125, "ZoomNumber"},
      {66, 1, "SecurityPrint"}, {68, 1, "IsSupportedPrinter"}, {70, 0, "LetterHeadPageDuplex"},
      {72, 1, "SlowSpeedUI"}, {74, 1, "SlowSpeed"},        {76, 1, "DriverNupEnable"}, {152, 0, "FaxAuto"},
      {156, 1, "FaxTxDocList"}, {464, 1, "FaxBrowser"},    {466, 3, "FaxItem"},        {468, 1, "CrissCross"},
      {472, 1, "PrinterRotate"}, {474, 1, "RendererOption"},
  };
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(At<SHORT>(b, 128 + f.header_offset), f.value);
  }
  // Both strings are UTF-16: the user name at PageHeader offset 256, the password at 392.
  EXPECT_EQ(TextAt(b, 128 + 256), u"alice");
  EXPECT_EQ(TextAt(b, 128 + 392), u"pw");
}

TEST(PageRecordWriter, PaperIndexAndLetterHead) {
  struct Case {
    LONG output_code;
    LONG first_code;
    int pages;
    bool cover;
    LONG no_blank_mode;
    int page;
    SHORT paper;
    SHORT letterhead;
  };
  // Paper: output codes 256 and 300 both give 16, and with 2 pages a sheet and output code 3 the
  // first page's code is used. Letterhead is non-zero only with a cover sheet, no_blank_mode 2 and
  // one page a sheet: page 1 gives 1, page 3 gives 2, page 2 gives 0.
  constexpr Case kCases[] = {
      {3, 0, 1, false, 0, 1, 3, 0},   {256, 0, 1, false, 0, 1, 16, 0}, {300, 5, 2, false, 0, 1, 16, 0},
      {3, 5, 2, false, 0, 1, 5, 0},   {3, 0, 1, true, 2, 1, 3, 1},     {3, 0, 1, true, 2, 3, 3, 2},
      {3, 0, 1, true, 2, 2, 3, 0},    {3, 0, 1, true, 1, 1, 3, 0},     {3, 0, 2, true, 2, 1, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.output_code << " " << c.pages << " cover " << c.cover << " mode "
                                    << c.no_blank_mode << " page " << c.page);
    DRVSETTINGS s{};
    std::memset(&s, 0, sizeof(s));
    s.Blocks.Duplex = 1;
    s.Blocks.CoverSheet = c.cover ? 1 : 0;
    PageRecordInputs in;
    in.settings = &s;
    // A one-row 32-pixel sheet is enough, since only Paper and LetterHeadPageDuplex are read back.
    in.width_px = 32;
    in.height_px = 1;
    in.output_paper_code = c.output_code;
    in.first_page_paper_code = c.first_code;
    in.pages_per_sheet = c.pages;
    in.no_blank_paper_out_mode = c.no_blank_mode;
    in.page_number = c.page;
    const auto head = BuildPageRecordHead(in);
    EXPECT_EQ(At<SHORT>(std::span<const BYTE>(head), 128 + 14), c.paper);
    EXPECT_EQ(At<SHORT>(std::span<const BYTE>(head), 128 + 70), c.letterhead);
  }
}

TEST(PageRecordWriter, DuplexBindingByOrientationAndEdge) {
  struct Case {
    bool landscape;
    LONG edge;
    SHORT binding;
  };
  // Portrait edges 0 and 3 give binding 1 and edges 1 and 2 give 0; landscape gives the opposite
  // value for each edge.
  constexpr Case kCases[] = {{false, 0, 1}, {false, 1, 0}, {false, 2, 0}, {false, 3, 1},
                             {true, 0, 0},  {true, 1, 1},  {true, 2, 1},  {true, 3, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.landscape << " edge " << c.edge);
    EXPECT_EQ(DuplexBindingFor(c.landscape, c.edge), c.binding);
  }
}

// A 40 x 8 sheet with one black pixel at (x 3, row 1), placed by each rule.
TEST(PageRecordWriter, RowsPlacedForTheirSide) {
  // 40 pixels fill exactly 5 source bytes a row, while output rows are padded to 32-bit words, 8
  // bytes.
  constexpr LONG kW = 40, kH = 8, kStride = 5;
  std::vector<BYTE> sheet(kStride * kH, 0xFF);
  // A set bit is white; clearing bit 0x80 >> 3 of the row's first byte makes pixel 3 of row 1
  // black.
  sheet[1 * kStride + 0] = static_cast<BYTE>(~(0x80 >> 3));
  struct Case {
    const char* name;
    RowPlacement placement;
    LONG black_x;  // -1: no black pixel in the output
    LONG black_row;
  };
  // Placement fields go turned, horizontal shift, vertical shift, raster offset rows, raster
  // offset pixels. A left shift of s drops source pixels below s, so 4 loses pixel 3; turning
  // mirrors both axes, putting (3, 1) at (36, 6), and a turned downward shift moves the pixel up,
  // to row 5.
  const Case kCases[] = {
      {"plain", {}, 3, 1},
      {"raster offset 2 rows", {false, 0, 0, 2, 0}, 3, 3},
      {"raster offset 1 pixel", {false, 0, 0, 0, 1}, 4, 1},
      {"shift right 5", {false, 5, 0, 0, 0}, 8, 1},
      {"shift left 2", {false, -2, 0, 0, 0}, 1, 1},
      {"shift left 4 drops it", {false, -4, 0, 0, 0}, -1, 0},
      {"shift down 2", {false, 0, 2, 0, 0}, 3, 3},
      {"turned", {true, 0, 0, 0, 0}, kW - 1 - 3, kH - 1 - 1},
      {"turned, shift down 1", {true, 0, 1, 0, 0}, kW - 1 - 3, kH - 1 - 1 - 1},
      {"raster offset hides the row", {false, 0, 0, 0, 0}, 3, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    OutputBuffer out;
    ASSERT_TRUE(AppendPageRows(out, {kW, kH, kStride, sheet}, c.placement));
    const std::span<const BYTE> rows = out.bytes();
    ASSERT_EQ(rows.size(), 8u * kH);  // 40 pixels pad to 8 bytes a row
    std::vector<std::pair<LONG, LONG>> black;
    for (LONG y = 0; y < kH; ++y) {
      for (LONG x = 0; x < 64; ++x) {
        // A black pixel is a zero bit; all 64 output bits of a row are scanned, padding included,
        // so black written into padding would be counted.
        if ((rows[y * 8 + x / 8] & (0x80 >> (x % 8))) == 0) black.emplace_back(x, y);
      }
    }
    if (c.black_x < 0) {
      EXPECT_TRUE(black.empty());
    } else {
      ASSERT_EQ(black.size(), 1u);
      EXPECT_EQ(black[0].first, c.black_x);
      EXPECT_EQ(black[0].second, c.black_row);
    }
  }
}

// With a raster offset of 2 rows the first two and last two rows are white
// even when the sheet is black all over.
TEST(PageRecordWriter, RasterOffsetRowsStayWhite) {
  constexpr LONG kW = 64, kH = 10;
  // All zero bytes make the whole sheet black, stride 8 with no padding.
  std::vector<BYTE> sheet(8 * kH, 0x00);
  OutputBuffer out;
  ASSERT_TRUE(AppendPageRows(out, {kW, kH, 8, sheet}, {false, 0, 0, 2, 0}));
  const std::span<const BYTE> rows = out.bytes();
  for (LONG y = 0; y < kH; ++y) {
    SCOPED_TRACE(y);
    // A raster offset of f rows blanks f rows at the top and f at the bottom.
    const bool white = y < 2 || y >= kH - 2;
    for (LONG i = 0; i < 8; ++i) EXPECT_EQ(rows[y * 8 + i], white ? 0xFF : 0x00);
  }
}

// Random sheets (any bytes, row padding included) placed by random turns,
// shifts and offsets, against the placement rule taken pixel by pixel: the
// source pixels [x0, x0 + w - 2e - |s|), x0 = max(-s, 0), of each row go to
// x + s + e (mirrored, w - 1 - that, when turned) where that lies on the row.
TEST(PageRecordWriter, RowsMovePixelForPixelWhereverTheyLand) {
  // A fixed seed makes every round repeat from run to run.
  std::mt19937 random(14);
  auto uniform = [&](LONG low, LONG high) { return std::uniform_int_distribution<LONG>(low, high)(random); };
  for (int round = 0; round < 3000; ++round) {
    const LONG w = uniform(1, 90), h = uniform(1, 6);
    // Up to two extra stride bytes hold random bytes that must never reach the output.
    const LONG stride = (w + 7) / 8 + uniform(0, 2);
    std::vector<BYTE> sheet(static_cast<std::size_t>(stride * h));
    // About a quarter of the bytes are all white, so white runs occur beside mixed bytes.
    for (BYTE& b : sheet) b = static_cast<BYTE>(uniform(0, 3) == 0 ? 0xFF : random() & 0xFF);
    // Order: turned, shift x in -20..20, shift y in -2..2, offset rows in 0..2, offset pixels in
    // 0..12.
    const RowPlacement placement{uniform(0, 1) == 1, uniform(-20, 20), uniform(-2, 2), uniform(0, 2), uniform(0, 12)};
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(w) + " x " + std::to_string(h) +
                 (placement.turned ? " turned" : "") + " shift " + std::to_string(placement.shift_x_px) + "," +
                 std::to_string(placement.shift_y_px) + " offsets " + std::to_string(placement.raster_offset_rows) +
                 "," + std::to_string(placement.raster_offset_px));
    OutputBuffer out;
    ASSERT_TRUE(AppendPageRows(out, {w, h, stride, sheet}, placement));

    // Output rows pad to 32-bit words: w = 33 gives 8 bytes.
    const LONG row_bytes = (w + 31) / 32 * 4;
    std::vector<BYTE> expected(static_cast<std::size_t>(row_bytes * h), 0xFF);
    const LONG s = placement.shift_x_px, e = std::max<LONG>(placement.raster_offset_px, 0);
    const LONG f = std::max<LONG>(placement.raster_offset_rows, 0);
    // Turning reverses the direction of the vertical shift.
    const LONG d = placement.turned ? -placement.shift_y_px : placement.shift_y_px;
    const LONG x0 = std::max<LONG>(-s, 0);
    // A row copies the width less twice the pixel offset and the size of the shift: w 40, e 3, s
    // -2 gives x0 2 and x1 min(2 + 32, 40) = 34. A negative span leaves x1 below x0 and copies
    // nothing.
    const LONG x1 = std::min<LONG>(x0 + (w - 2 * e - std::labs(s)), w);
    for (LONG j = f; j < h - f; ++j) {
      // Output row j takes source row j - f - d, counted from the bottom when turned; rows that
      // fall outside the sheet stay white.
      const LONG src = placement.turned ? h - 1 - j - f + d : j - f - d;
      if (src < 0 || src >= h) continue;
      for (LONG x = x0; x < x1; ++x) {
        // Expected starts white, so only black source pixels need copying.
        if (sheet[static_cast<std::size_t>(src * stride + x / 8)] & (0x80 >> (x % 8))) continue;
        LONG to = x + s + e;
        // A turned row is mirrored after the shift and offset are applied.
        if (placement.turned) to = w - 1 - to;
        if (to < 0 || to >= w) continue;
        expected[static_cast<std::size_t>(j * row_bytes + to / 8)] &= static_cast<BYTE>(~(0x80 >> (to % 8)));
      }
    }
    const std::span<const BYTE> rows = out.bytes();
    ASSERT_EQ(std::vector<BYTE>(rows.begin(), rows.end()), expected);
  }
}

TEST(PageRecordWriter, RefusesViewSmallerThanItSays) {
  std::vector<BYTE> sheet(10, 0xFF);
  OutputBuffer out;
  // 10 bytes cannot hold 8 rows of 5 bytes.
  EXPECT_FALSE(AppendPageRows(out, {40, 8, 5, sheet}, {}));
  // Stride 4 holds only 32 of the 40 pixels, so this view is refused although 2 * 4 bytes fit.
  EXPECT_FALSE(AppendPageRows(out, {40, 2, 4, sheet}, {}));
  // Refused calls append nothing.
  EXPECT_EQ(out.size(), 0u);
}

}  // namespace
}  // namespace harlune
