// Page record writer: PageInfo and PageHeader from the settings, the BMP
// header, and the rows of a sheet placed for their side.
#include "page_record_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "raster/bits_reversed.h"

namespace harlune {

namespace {

using raster::kBitsReversed;

// A word read from memory in the order its bytes lie there, as a number
// whose most significant byte is the first (and back: it is its own inverse).
std::uint64_t BigEndian(std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(word);
  return word;
}

constexpr char16_t kDriverName[] = u"Norvane Fax";
constexpr SHORT kBookletPagesCode = 9;   // MultPagePrint for booklet output
constexpr LONG kFirstCustomFormCode = 256;
constexpr SHORT kCustomPaperIndex = 16;
constexpr LONG kPixelsPerMetre = 7874;   // 200 dpi, the value the reader expects

// Copies text into a fixed field, always leaving it terminated.
template <std::size_t N>
void CopyText(WCHAR (&field)[N], std::u16string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.begin(), n, field);
  field[n] = 0;
}

SHORT Short(LONG v) { return static_cast<SHORT>(v); }

SHORT PaperIndexFor(const PageRecordInputs& in) {
  if (in.output_paper_code >= kFirstCustomFormCode) return kCustomPaperIndex;
  return Short(in.pages_per_sheet > 1 ? in.first_page_paper_code : in.output_paper_code);
}

// The letterhead line marks the cover page and the first page after it
// when the back of the cover is not sent blank.
SHORT LetterHeadFor(const PageRecordInputs& in, const DRVBLOCKS& b) {
  const bool applies = !in.booklet && in.pages_per_sheet == 1 && b.Duplex != 0 && b.CoverSheet != 0 &&
                       in.no_blank_paper_out_mode == 2;
  if (!applies) return 0;
  if (in.page_number == 1) return 1;
  if (in.page_number == 3) return 2;
  return 0;
}

}  // namespace

SHORT DuplexBindingFor(bool landscape, LONG binding_edge) {
  const bool side_edge = binding_edge == 1 || binding_edge == 2;
  const bool end_edge = binding_edge == 0 || binding_edge == 3;
  return (landscape ? side_edge : end_edge) ? 1 : 0;
}

std::array<BYTE, kPageRecordHeadSize> BuildPageRecordHead(const PageRecordInputs& in) {
  PageInfo info{};
  PageHeader h{};
  std::memset(&info, 0, sizeof(info));
  std::memset(&h, 0, sizeof(h));

  info.DevId = PI_DEVID_FAX;
  info.iBmpHdr = {0, in.width_px, in.height_px, in.stride_bytes, 1, 1, 0};
  info.BmpRotate = in.rotate_flag ? 1 : 0;
  info.LogPixels = Short(in.dpi);
  CopyText(info.DriverName, kDriverName);

  h.Length = PageStrideBytes(in.width_px) * static_cast<DWORD>(std::max<LONG>(in.height_px, 0)) + kPageBmpHeaderSize;
  h.Resolution = Short(in.dpi);
  h.Width = Short(in.width_px);
  h.Height = Short(in.height_px);
  h.CopyNum = Short(in.copies);
  h.Paper = PaperIndexFor(in);
  h.Orient = (in.landscape != in.rotate_flag) ? 1 : 0;
  h.Casset = Short(in.tray);
  h.Collated = Short(in.collate);
  h.IsSupportedPrinter = 1;
  h.SlowSpeedUI = Short(in.slow_speed_ui);
  h.DriverNupEnable = Short(in.driver_nup_send);
  h.PrinterRotate = Short(in.printer_rotate_send);
  h.DuplexBinding = DuplexBindingFor(in.landscape, in.binding_edge);
  h.MultPagePrint = in.booklet ? kBookletPagesCode : 0;

  if (in.settings != nullptr) {
    const DRVSETTINGS& s = *in.settings;
    const DRVBLOCKS& b = s.Blocks;
    h.Priority = Short(s.CodeAIndex);
    h.Outbin = Short(b.OutputTray);
    h.PaperType = Short(b.MediaType);
    h.TonerSaving = Short(b.TonerSave);
    h.OutputOder = Short(b.PrivateFlag);
    h.Stack = Short(b.ShiftOutput);
    h.Duplex = Short(b.Duplex);
    if (!in.booklet) h.MultPagePrint = Short(b.Nup);
    h.MultPageBorder = Short(b.NupBorder);
    h.MultPageOrder = Short(b.NupOrder);
    h.Zoom = Short(b.FitToPaper);
    h.ZoomOutputPaper = Short(b.PaperSize);
    h.ZoomNumber = Short(b.Zoom / 10);
    h.SecurityPrint = Short(b.UserInfo.SecurePrint);
    h.LetterHeadPageDuplex = LetterHeadFor(in, b);
    h.SlowSpeed = Short(b.Reserved224);
    h.FaxTxDocList = Short(b.SubmitDocList);
    h.FaxBrowser = Short(b.SimpleMode);
    h.FaxItem = Short(b.JobType);
    h.CrissCross = Short(b.RotateSort);
    h.RendererOption = Short(b.Rotate180);
    const WCHAR* name = b.UserInfo.User.UserName;
    const std::size_t name_len =
        std::find(name, name + std::size(b.UserInfo.User.UserName), WCHAR{0}) - name;
    CopyText(h.FaxUserName, std::u16string_view(name, name_len));
  }
  CopyText(h.UserPassword, in.user_password);

  std::array<BYTE, kPageRecordHeadSize> head{};
  std::memcpy(head.data(), &info, sizeof(info));
  std::memcpy(head.data() + sizeof(info), &h, sizeof(h));
  // The local copy held the clear password too.
  std::memset(h.UserPassword, 0, sizeof(h.UserPassword));
  return head;
}

bool AppendBmpHeader(OutputBuffer& out, LONG width_px, LONG height_px) {
  if (width_px < 0 || height_px < 0) return false;
  PageBmpHeader bmp{};
  std::memset(&bmp, 0, sizeof(bmp));
  const DWORD image_size = PageStrideBytes(width_px) * static_cast<DWORD>(height_px);
  bmp.Signature[0] = 'B';
  bmp.Signature[1] = 'M';
  bmp.FileSize = kPageBmpHeaderSize + image_size;
  bmp.BitsOffset = kPageBmpHeaderSize;
  bmp.InfoSize = 40;
  bmp.Width = width_px;
  bmp.Height = height_px;
  bmp.Planes = 1;
  bmp.BitCount = 1;
  bmp.ImageSize = image_size;
  bmp.XPelsPerMeter = kPixelsPerMetre;
  bmp.YPelsPerMeter = kPixelsPerMetre;
  // Palette: entry 0 black, entry 1 white (1 = white in the rows).
  bmp.Palette[1][0] = bmp.Palette[1][1] = bmp.Palette[1][2] = 255;
  const auto* p = reinterpret_cast<const BYTE*>(&bmp);
  return out.Append(std::span<const BYTE>(p, sizeof(bmp)));
}

bool AppendPageRows(OutputBuffer& out, const SheetView& sheet, const RowPlacement& placement) {
  const LONG w = sheet.width_px;
  const LONG h = sheet.height_px;
  if (w <= 0 || h <= 0 || sheet.stride_bytes < (w + 7) / 8) return false;
  if (sheet.bits.size() < static_cast<std::size_t>(sheet.stride_bytes) * static_cast<std::size_t>(h)) return false;

  const std::size_t row_bytes = PageStrideBytes(w);
  const std::span<BYTE> rows = out.AppendFilled(row_bytes * static_cast<std::size_t>(h), 0xFF);
  if (rows.empty()) return false;

  const bool turned = placement.turned;
  const LONG s = placement.shift_x_px;
  const LONG d = turned ? -placement.shift_y_px : placement.shift_y_px;
  const LONG f = std::max<LONG>(placement.raster_offset_rows, 0);
  const LONG e = std::max<LONG>(placement.raster_offset_px, 0);
  // Source pixels [x_begin, x_end) land inside [e, w - e) of the output row.
  const LONG x_begin = std::max<LONG>(-s, 0);
  const LONG x_end = std::min<LONG>(x_begin + (w - 2 * e - std::labs(s)), w);

  // Output pixel q of a row holds source pixel q - o, or, turned, c - q;
  // the source pixels kept are those in [x_begin, x_end) that land in the row.
  const LONG o = s + e;
  const LONG c = w - 1 - o;
  const LONG keep_begin = turned ? std::max<LONG>(x_begin, c - w + 1) : std::max<LONG>(x_begin, -o);
  const LONG keep_end = turned ? std::min<LONG>(x_end, c + 1) : std::min<LONG>(x_end, w - o);
  if (keep_begin >= keep_end) return true;
  const LONG q_begin = turned ? c - keep_end + 1 : keep_begin + o;
  const LONG q_end = turned ? c - keep_begin + 1 : keep_end + o;

  // Output byte b takes source pixels from p = 8b - o on, or, turned, from
  // p = c - 8b - 7 on read backwards: both start at a fixed bit r of source
  // byte b + k, or m - b. The bytes in [inner_begin, inner_end) lie wholly
  // among the kept pixels and read two source bytes inside the row.
  const LONG first_byte = q_begin >> 3, last_byte = (q_end - 1) >> 3;
  const LONG k = (-o) >> 3, m = (c - 7) >> 3;  // floors
  const unsigned r = static_cast<unsigned>((turned ? c - 7 : -o) & 7);
  const LONG stride = sheet.stride_bytes;
  const LONG inner_begin = std::max<LONG>((q_begin + 7) >> 3, turned ? m + 2 - stride : -k);
  const LONG inner_end = std::max<LONG>(inner_begin, std::min<LONG>(q_end >> 3, turned ? m + 1 : stride - 1 - k));

  for (LONG j = f; j < h - f; ++j) {
    const LONG src = turned ? h - 1 - j - f + d : j - f - d;
    if (src < 0 || src >= h) continue;
    const BYTE* src_row = sheet.bits.data() + static_cast<std::size_t>(src) * sheet.stride_bytes;
    BYTE* dst_row = rows.data() + static_cast<std::size_t>(j) * row_bytes;
    // Eight source pixels from pixel p on, first in the top bit; bytes
    // outside the row read white (the mask below drops those pixels).
    auto eight_from = [&](LONG p) -> unsigned {
      const LONG i = p >> 3;  // floor
      const unsigned shift = static_cast<unsigned>(p & 7);
      const unsigned high = i >= 0 && i < stride ? src_row[i] : 0xFFu;
      const unsigned low = i + 1 >= 0 && i + 1 < stride ? src_row[i + 1] : 0xFFu;
      return (((high << 8) | low) >> (8 - shift)) & 0xFFu;
    };
    // Each output byte is ANDed with its eight source pixels (only black
    // ones change it), the pixels outside [q_begin, q_end) kept white.
    auto edge_byte = [&](LONG byte) {
      const LONG q = byte * 8;
      unsigned pixels = turned ? kBitsReversed[eight_from(c - q - 7)] : eight_from(q - o);
      if (q < q_begin) pixels |= 0xFFu << (8 - (q_begin - q));
      if (q + 8 > q_end) pixels |= 0xFFu >> (q_end - q);
      dst_row[byte] = static_cast<BYTE>(dst_row[byte] & pixels);
    };
    for (LONG byte = first_byte; byte < std::min(inner_begin, last_byte + 1); ++byte) edge_byte(byte);
    if (turned) {
      for (LONG byte = inner_begin; byte < inner_end; ++byte) {
        const unsigned two = (unsigned{src_row[m - byte]} << 8) | src_row[m - byte + 1];
        dst_row[byte] = static_cast<BYTE>(dst_row[byte] & kBitsReversed[(two >> (8 - r)) & 0xFFu]);
      }
    } else if (r == 0) {
      // Whole source bytes: eight of them at a time as one word.
      LONG byte = inner_begin;
      for (; byte + 8 <= inner_end; byte += 8) {
        std::uint64_t to, from;
        std::memcpy(&to, dst_row + byte, sizeof to);
        std::memcpy(&from, src_row + byte + k, sizeof from);
        to &= from;
        std::memcpy(dst_row + byte, &to, sizeof to);
      }
      for (; byte < inner_end; ++byte) dst_row[byte] = static_cast<BYTE>(dst_row[byte] & src_row[byte + k]);
    } else {
      // Eight output bytes at a time: the source's 64 bits from byte
      // byte + k on, read most significant first, moved up by r, and the
      // top r bits of the ninth byte below them.
      LONG byte = inner_begin;
      for (; byte + 8 <= inner_end; byte += 8) {
        std::uint64_t from, to;
        std::memcpy(&from, src_row + byte + k, sizeof from);
        std::memcpy(&to, dst_row + byte, sizeof to);
        const std::uint64_t bits = (BigEndian(from) << r) | (src_row[byte + k + 8] >> (8 - r));
        to &= BigEndian(bits);
        std::memcpy(dst_row + byte, &to, sizeof to);
      }
      for (; byte < inner_end; ++byte) {
        const unsigned two = (unsigned{src_row[byte + k]} << 8) | src_row[byte + k + 1];
        dst_row[byte] = static_cast<BYTE>(dst_row[byte] & (two >> (8 - r)));
      }
    }
    for (LONG byte = std::max(inner_end, first_byte); byte <= last_byte; ++byte) edge_byte(byte);
  }
  return true;
}

}  // namespace harlune
