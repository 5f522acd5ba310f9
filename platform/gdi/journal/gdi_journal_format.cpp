// The print journal's record payloads and grammar.
#include "gdi_journal_format.h"

#include <bit>
#include <cstring>

#include <libdeflate.h>

#include "gdi_pixels.h"
#include "platform/base/record.h"

namespace platform::gdi::internal {
namespace {

void PutImage(ByteWriter& out, const Bitmap& image) {
  out.U32(image.format);
  out.I32(image.width);
  out.I32(image.height);
  out.U32(static_cast<std::uint32_t>(image.palette.size()));
  for (COLORREF colour : image.palette) out.U32(colour);
  out.U32(static_cast<std::uint32_t>(image.bits.size()));
  out.Bytes(image.bits.data(), image.bits.size());
}

void PutDevmode(ByteWriter& out, const std::vector<BYTE>& devmode) {
  out.U32(static_cast<std::uint32_t>(devmode.size()));
  out.Bytes(devmode.data(), devmode.size());
}

// An image, read with every count checked before it is used; its bits are
// built in the storage of `spare`.
std::optional<Bitmap> GetImage(ByteReader& in, std::vector<BYTE> spare = {}) {
  Bitmap image;
  image.bits = std::move(spare);
  image.bits.clear();
  image.format = in.U32();
  image.width = in.I32();
  image.height = in.I32();
  ULONG bpp = BitsPerPixel(image.format);
  if (!in.ok() || bpp == 0 || image.width <= 0 || image.height <= 0 || image.width > 65535 ||
      image.height > 65535) {
    return std::nullopt;
  }
  std::uint32_t colours = in.U32();
  std::uint32_t most = bpp <= 8 ? (1u << bpp) : 0u;
  if (!in.ok() || colours > most) return std::nullopt;
  for (std::uint32_t i = 0; i < colours; ++i) image.palette.push_back(in.U32());
  std::uint32_t bytes = in.U32();
  if (!in.ok() || bytes != image.row_bytes() * static_cast<std::size_t>(image.height)) return std::nullopt;
  auto bits = in.Span(bytes);
  if (!in.ok()) return std::nullopt;
  image.bits.assign(bits.begin(), bits.end());
  if (!image.IsValid()) return std::nullopt;
  return image;
}

std::optional<std::vector<BYTE>> GetDevmode(ByteReader& in) {
  std::uint32_t size = in.U32();
  if (!in.ok() || size > kMaxDevmodeBytes) return std::nullopt;
  auto bytes = in.Span(size);
  if (!in.ok() || !DevmodeIsWhole(bytes)) return std::nullopt;
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

void PutFill(ByteWriter& out, const Fill& fill) {
  out.U8(static_cast<std::uint8_t>(fill.kind));
  if (fill.kind == Fill::Kind::kSolid) out.U32(fill.color);
  if (fill.kind == Fill::Kind::kPattern) PutImage(out, fill.pattern);
}

std::optional<Fill> GetFill(ByteReader& in) {
  Fill fill;
  std::uint8_t kind = in.U8();
  if (!in.ok() || kind > 2) return std::nullopt;
  fill.kind = static_cast<Fill::Kind>(kind);
  if (fill.kind == Fill::Kind::kSolid) fill.color = in.U32();
  if (fill.kind == Fill::Kind::kPattern) {
    auto pattern = GetImage(in);
    if (!pattern) return std::nullopt;
    fill.pattern = std::move(*pattern);
  }
  if (!in.ok()) return std::nullopt;
  return fill;
}

void PutUnits(ByteWriter& out, std::u16string_view units) {
  out.U32(static_cast<std::uint32_t>(units.size()));
  for (char16_t unit : units) out.U16(unit);
}

// A count of UTF-16 units, checked against its limit and against what the
// payload still holds before anything is read.
std::optional<std::u16string> GetUnits(ByteReader& in, std::size_t limit) {
  std::uint32_t count = in.U32();
  if (!in.ok() || count > limit || std::size_t{count} * 2 > in.remaining()) return std::nullopt;
  std::u16string units;
  units.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) units.push_back(in.U16());
  return units;
}

void PutPoint(ByteWriter& out, POINTFIX p) {
  out.I32(p.x);
  out.I32(p.y);
}

POINTFIX GetPoint(ByteReader& in) {
  POINTFIX p;
  p.x = in.I32();
  p.y = in.I32();
  return p;
}

// TEXT: u32 n, n units of the face; i32 size; i32 x, y; u32 colour;
// u32 m, m units of text.
void PutText(ByteWriter& out, const TextDraw& text) {
  PutUnits(out, text.face);
  out.I32(text.size_px);
  out.I32(text.origin.x);
  out.I32(text.origin.y);
  out.U32(text.color);
  PutUnits(out, text.text);
}

std::optional<TextDraw> GetText(ByteReader& in) {
  TextDraw text;
  auto face = GetUnits(in, LF_FACESIZE - 1);
  if (!face) return std::nullopt;
  text.face = std::move(*face);
  text.size_px = in.I32();
  text.origin.x = in.I32();
  text.origin.y = in.I32();
  text.color = in.U32();
  auto units = GetUnits(in, TextDraw::kMaxTextUnits);
  if (!units) return std::nullopt;
  text.text = std::move(*units);
  if (!in.ok() || !text.IsValid()) return std::nullopt;
  return text;
}

// PATH: u8 operation; u8 flags (1 winding, 2 geometric); u8 ROP2; u8 0;
// f32 width; u32 join; u32 end cap; u32 pen colour; fill; u32 figures,
// each: i32 x, y (start); u8 closed; u8 0; u16 0; u32 runs, each: u8
// beziers; u8 0; u16 0; u32 p, p points (i32 x, y).
constexpr std::uint8_t kPathWinding = 0x01;
constexpr std::uint8_t kPathGeometric = 0x02;
constexpr std::size_t kPointBytes = 8;

void PutPath(ByteWriter& out, const PathDraw& draw) {
  out.U8(static_cast<std::uint8_t>(draw.operation));
  out.U8(static_cast<std::uint8_t>((draw.winding ? kPathWinding : 0) | (draw.line.geometric ? kPathGeometric : 0)));
  out.U8(static_cast<std::uint8_t>(draw.mix));
  out.U8(0);
  out.U32(std::bit_cast<std::uint32_t>(draw.line.width_px));
  out.U32(draw.line.join);
  out.U32(draw.line.end_cap);
  out.U32(draw.pen_color);
  PutFill(out, draw.brush);
  const auto& figures = draw.path.figures();
  out.U32(static_cast<std::uint32_t>(figures.size()));
  for (const PathFigure& figure : figures) {
    PutPoint(out, figure.start);
    out.U8(figure.closed ? 1 : 0);
    out.U8(0);
    out.U16(0);
    out.U32(static_cast<std::uint32_t>(figure.runs.size()));
    for (const auto& run : figure.runs) {
      out.U8(run.beziers ? 1 : 0);
      out.U8(0);
      out.U16(0);
      out.U32(static_cast<std::uint32_t>(run.points.size()));
      for (POINTFIX p : run.points) PutPoint(out, p);
    }
  }
}

std::optional<PathDraw> GetPath(ByteReader& in) {
  PathDraw draw;
  std::uint8_t operation = in.U8(), flags = in.U8(), mix = in.U8(), zero = in.U8();
  if (!in.ok() || operation > 2 || (flags & ~(kPathWinding | kPathGeometric)) != 0 || zero != 0) return std::nullopt;
  draw.operation = static_cast<PathDraw::Operation>(operation);
  draw.winding = (flags & kPathWinding) != 0;
  draw.line.geometric = (flags & kPathGeometric) != 0;
  draw.mix = mix;
  draw.line.width_px = std::bit_cast<FLOATL>(in.U32());
  draw.line.join = in.U32();
  draw.line.end_cap = in.U32();
  draw.pen_color = in.U32();
  auto fill = GetFill(in);
  if (!fill) return std::nullopt;
  draw.brush = std::move(*fill);
  // Every count is held against the bytes left: a figure takes at least
  // 16, a run 8, a point 8.
  std::size_t points = 0;
  std::uint32_t figures = in.U32();
  if (!in.ok() || std::size_t{figures} * 16 > in.remaining()) return std::nullopt;
  for (std::uint32_t f = 0; f < figures; ++f) {
    PathFigure figure;
    figure.start = GetPoint(in);
    std::uint8_t closed = in.U8(), pad = in.U8();
    std::uint16_t reserved = in.U16();
    std::uint32_t runs = in.U32();
    if (!in.ok() || closed > 1 || pad != 0 || reserved != 0 || std::size_t{runs} * 8 > in.remaining()) {
      return std::nullopt;
    }
    figure.closed = closed == 1;
    for (std::uint32_t r = 0; r < runs; ++r) {
      PathFigure::Run run;
      std::uint8_t beziers = in.U8(), run_pad = in.U8();
      std::uint16_t run_reserved = in.U16();
      std::uint32_t count = in.U32();
      points += count;
      if (!in.ok() || beziers > 1 || run_pad != 0 || run_reserved != 0 || points > Path::kMaxPoints ||
          std::size_t{count} * kPointBytes > in.remaining()) {
        return std::nullopt;
      }
      run.beziers = beziers == 1;
      run.points.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) run.points.push_back(GetPoint(in));
      figure.runs.push_back(std::move(run));
    }
    draw.path.figures().push_back(std::move(figure));
  }
  if (!in.ok() || !draw.IsValid()) return std::nullopt;
  return draw;
}

// A page of 1 to 65535 pixels a side, as a device describes it.
bool PageSizeIsValid(SIZEL size) { return size.cx >= 1 && size.cy >= 1 && size.cx <= 65535 && size.cy <= 65535; }

}  // namespace

DWORD Crc32(std::span<const BYTE> bytes, DWORD crc) {
  // libdeflate's CRC-32 is the same function (same polynomial, same pre-
  // and post-inversion), many bytes a step instead of one.
  if (bytes.empty()) return crc;
  return static_cast<DWORD>(libdeflate_crc32(crc, bytes.data(), bytes.size()));
}

bool DevmodeIsWhole(std::span<const BYTE> devmode) {
  if (devmode.empty()) return true;
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return false;
  WORD size = 0, extra = 0;
  std::memcpy(&size, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  return size >= offsetof(DEVMODEW, dmFields) && std::size_t{size} + extra == devmode.size();
}

std::optional<PayloadPieces> EncodeBitmapPieces(const BitmapDraw& draw) {
  if (!draw.IsValid()) return std::nullopt;
  ByteWriter out;
  out.I32(draw.destination.left);
  out.I32(draw.destination.top);
  out.I32(draw.destination.right);
  out.I32(draw.destination.bottom);
  out.U8(draw.rop3);
  out.U8(static_cast<std::uint8_t>(draw.brush.kind));
  out.U16(0);
  if (draw.brush.kind == Fill::Kind::kSolid) out.U32(draw.brush.color);
  // The source image as PutImage lays it out, its bits left where they are.
  const Bitmap& image = draw.source;
  out.U32(image.format);
  out.I32(image.width);
  out.I32(image.height);
  out.U32(static_cast<std::uint32_t>(image.palette.size()));
  for (COLORREF colour : image.palette) out.U32(colour);
  out.U32(static_cast<std::uint32_t>(image.bits.size()));
  ByteWriter tail;
  if (draw.brush.kind == Fill::Kind::kPattern) PutImage(tail, draw.brush.pattern);
  PayloadPieces pieces{out.Take(), image.bits, tail.Take()};
  if (!out.ok() || !tail.ok() || pieces.size() > kMaxRecordBytes) return std::nullopt;
  return pieces;
}

std::optional<std::vector<BYTE>> EncodePayload(const JournalRecord& record) {
  ByteWriter out;
  switch (record.type) {
    case RecordType::kDocument:
      if (record.document_name.size() > kMaxDocumentNameUnits || record.devmode.size() > kMaxDevmodeBytes ||
          !DevmodeIsWhole(record.devmode)) {
        return std::nullopt;
      }
      out.U32(static_cast<std::uint32_t>(record.document_name.size()));
      for (char16_t unit : record.document_name) out.U16(unit);
      PutDevmode(out, record.devmode);
      break;
    case RecordType::kReset:
      if (record.devmode.size() > kMaxDevmodeBytes || !DevmodeIsWhole(record.devmode)) return std::nullopt;
      PutDevmode(out, record.devmode);
      break;
    case RecordType::kBitmap: {
      auto pieces = EncodeBitmapPieces(record.draw);
      if (!pieces) return std::nullopt;
      std::vector<BYTE> whole = std::move(pieces->head);
      whole.insert(whole.end(), pieces->bits.begin(), pieces->bits.end());
      whole.insert(whole.end(), pieces->tail.begin(), pieces->tail.end());
      return whole;
    }
    case RecordType::kText:
      if (!record.text.IsValid()) return std::nullopt;
      PutText(out, record.text);
      break;
    case RecordType::kPath:
      if (!record.path.IsValid()) return std::nullopt;
      PutPath(out, record.path);
      break;
    case RecordType::kPage:
      // A device that describes no page gives a page that plays as drawn.
      if (record.page_size.cx == 0 && record.page_size.cy == 0) break;
      if (!PageSizeIsValid(record.page_size)) return std::nullopt;
      out.I32(record.page_size.cx);
      out.I32(record.page_size.cy);
      break;
    case RecordType::kEndPage:
    case RecordType::kEnd: break;
  }
  if (!out.ok() || out.size() > kMaxRecordBytes) return std::nullopt;
  return out.Take();
}

std::optional<JournalRecord> DecodePayload(WORD type, std::span<const BYTE> payload, std::vector<BYTE> spare_bits) {
  if (type < static_cast<WORD>(RecordType::kDocument) || type > static_cast<WORD>(RecordType::kPath)) {
    return std::nullopt;
  }
  JournalRecord record;
  record.type = static_cast<RecordType>(type);
  ByteReader in(payload);
  switch (record.type) {
    case RecordType::kDocument: {
      std::uint32_t units = in.U32();
      if (!in.ok() || units > kMaxDocumentNameUnits) return std::nullopt;
      for (std::uint32_t i = 0; i < units && in.ok(); ++i) {
        char16_t unit = in.U16();
        if (unit == 0) return std::nullopt;  // the name reaches the driver zero-terminated
        record.document_name.push_back(unit);
      }
      auto devmode = GetDevmode(in);
      if (!devmode) return std::nullopt;
      record.devmode = std::move(*devmode);
      break;
    }
    case RecordType::kReset: {
      auto devmode = GetDevmode(in);
      if (!devmode) return std::nullopt;
      record.devmode = std::move(*devmode);
      break;
    }
    case RecordType::kBitmap: {
      BitmapDraw& draw = record.draw;
      draw.destination.left = in.I32();
      draw.destination.top = in.I32();
      draw.destination.right = in.I32();
      draw.destination.bottom = in.I32();
      draw.rop3 = in.U8();
      std::uint8_t kind = in.U8();
      std::uint16_t reserved = in.U16();
      if (!in.ok() || kind > 2 || reserved != 0) return std::nullopt;
      draw.brush.kind = static_cast<Fill::Kind>(kind);
      if (draw.brush.kind == Fill::Kind::kSolid) draw.brush.color = in.U32();
      auto source = GetImage(in, std::move(spare_bits));
      if (!source) return std::nullopt;
      draw.source = std::move(*source);
      if (draw.brush.kind == Fill::Kind::kPattern) {
        auto pattern = GetImage(in);
        if (!pattern) return std::nullopt;
        draw.brush.pattern = std::move(*pattern);
      }
      if (!draw.IsValid()) return std::nullopt;
      break;
    }
    case RecordType::kText: {
      auto text = GetText(in);
      if (!text) return std::nullopt;
      record.text = std::move(*text);
      break;
    }
    case RecordType::kPath: {
      auto path = GetPath(in);
      if (!path) return std::nullopt;
      record.path = std::move(*path);
      break;
    }
    case RecordType::kPage:
      // Journals from before pages carried their size have an empty PAGE.
      if (payload.empty()) break;
      record.page_size.cx = in.I32();
      record.page_size.cy = in.I32();
      if (!in.ok() || !PageSizeIsValid(record.page_size)) return std::nullopt;
      break;
    case RecordType::kEndPage:
    case RecordType::kEnd: break;
  }
  if (!in.ok() || in.remaining() != 0) return std::nullopt;
  return record;
}

bool JournalGrammar::Accept(RecordType type) {
  switch (state_) {
    case State::kStart:
      if (type != RecordType::kDocument) return false;
      state_ = State::kBetweenPages;
      return true;
    case State::kBetweenPages:
      if (type == RecordType::kReset) return true;
      if (type == RecordType::kPage) {
        state_ = State::kInPage;
        return true;
      }
      if (type == RecordType::kEnd) {
        state_ = State::kDone;
        return true;
      }
      return false;
    case State::kInPage:
      if (type == RecordType::kBitmap || type == RecordType::kText || type == RecordType::kPath) return true;
      if (type == RecordType::kEndPage) {
        state_ = State::kBetweenPages;
        return true;
      }
      return false;
    case State::kDone: return false;
  }
  return false;
}

}  // namespace platform::gdi::internal
