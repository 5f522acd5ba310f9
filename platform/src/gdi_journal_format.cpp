// The print journal's record payloads and grammar.
#include "gdi_journal_format.h"

#include <array>
#include <cstring>

#include "gdi_pixels.h"
#include "platform/record.h"

namespace platform::gdi::internal {
namespace {

constexpr std::array<DWORD, 256> MakeCrcTable() {
  std::array<DWORD, 256> table{};
  for (DWORD i = 0; i < 256; ++i) {
    DWORD c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}
constexpr std::array<DWORD, 256> kCrcTable = MakeCrcTable();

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

// An image, read with every count checked before it is used.
std::optional<Bitmap> GetImage(ByteReader& in) {
  Bitmap image;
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

}  // namespace

DWORD Crc32(std::span<const BYTE> bytes, DWORD crc) {
  crc = ~crc;
  for (BYTE b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool DevmodeIsWhole(std::span<const BYTE> devmode) {
  if (devmode.empty()) return true;
  if (devmode.size() < offsetof(DEVMODEW, dmFields)) return false;
  WORD size = 0, extra = 0;
  std::memcpy(&size, devmode.data() + offsetof(DEVMODEW, dmSize), sizeof size);
  std::memcpy(&extra, devmode.data() + offsetof(DEVMODEW, dmDriverExtra), sizeof extra);
  return size >= offsetof(DEVMODEW, dmFields) && std::size_t{size} + extra == devmode.size();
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
      const BitmapDraw& draw = record.draw;
      if (!draw.IsValid()) return std::nullopt;
      out.I32(draw.destination.left);
      out.I32(draw.destination.top);
      out.I32(draw.destination.right);
      out.I32(draw.destination.bottom);
      out.U8(draw.rop3);
      out.U8(static_cast<std::uint8_t>(draw.brush.kind));
      out.U16(0);
      if (draw.brush.kind == Fill::Kind::kSolid) out.U32(draw.brush.color);
      PutImage(out, draw.source);
      if (draw.brush.kind == Fill::Kind::kPattern) PutImage(out, draw.brush.pattern);
      break;
    }
    case RecordType::kPage:
    case RecordType::kEndPage:
    case RecordType::kEnd: break;
  }
  if (!out.ok() || out.size() > kMaxRecordBytes) return std::nullopt;
  return out.Take();
}

std::optional<JournalRecord> DecodePayload(WORD type, std::span<const BYTE> payload) {
  if (type < static_cast<WORD>(RecordType::kDocument) || type > static_cast<WORD>(RecordType::kEnd)) {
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
      auto source = GetImage(in);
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
    case RecordType::kPage:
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
      if (type == RecordType::kBitmap) return true;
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
