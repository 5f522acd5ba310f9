// The checks of a language file's header, sections and string records, and
// the reading of one record, all bounded by the bytes they are given.
#include "lrc_file_layout.h"

#include <bit>
#include <cstring>

#include "lrc/lrc_reader.h"
#include "platform/base/record.h"

namespace lrc_internal {
namespace {

constexpr char kMagic[4] = {'K', 'V', 'L', 'X'};

bool Fits(Bytes bytes, std::uint64_t offset, std::uint64_t count) {
  return offset <= bytes.size() && count <= bytes.size() - offset;
}

}  // namespace

std::uint32_t U32At(Bytes bytes, std::size_t offset) {
  platform::ByteReader reader(bytes);
  reader.Seek(offset);
  const std::uint32_t value = reader.U32();
  return reader.ok() ? value : 0;
}

std::uint16_t U16At(Bytes bytes, std::size_t offset) {
  platform::ByteReader reader(bytes);
  reader.Seek(offset);
  const std::uint16_t value = reader.U16();
  return reader.ok() ? value : 0;
}

bool HeaderIsValid(Bytes header, std::uint64_t file_size) {
  if (header.size() < kLrcHeaderSize) return false;
  if (std::memcmp(header.data() + kMagicOffset, kMagic, sizeof(kMagic)) != 0) return false;
  if (U32At(header, kHeaderSizeOffset) != kLrcHeaderSize) return false;
  const std::uint64_t body_size = U32At(header, kBodySizeOffset);
  if (body_size + kLrcHeaderSize != file_size) return false;
  return body_size == 0 || U32At(header, kSectionMaskOffset) != 0;
}

Bytes FileOfHeader(const BYTE* header) {
  if (header == nullptr) return {};
  const std::uint64_t body_size = U32At(Bytes(header, kLrcHeaderSize), kBodySizeOffset);
  return Bytes(header, kLrcHeaderSize + body_size);
}

Bytes SectionOfHeader(const BYTE* section) {
  if (section == nullptr) return {};
  const Bytes head(section, kMinSectionHeaderSize);
  const std::uint64_t size =
      std::uint64_t{U32At(head, kSectionHeaderSizeOffset)} + U32At(head, kSectionDataSizeOffset);
  return Bytes(section, size);
}

Bytes SectionAt(Bytes file, std::uint64_t offset) {
  if (!Fits(file, offset, kMinSectionHeaderSize)) return {};
  const Bytes rest = file.subspan(offset);
  const std::uint64_t size =
      std::uint64_t{U32At(rest, kSectionHeaderSizeOffset)} + U32At(rest, kSectionDataSizeOffset);
  if (size > rest.size()) return {};
  return rest.first(size);
}

// The sections follow the header without gaps, one for each bit of the mask:
// each has a header of at least 16 bytes and some data, a type of exactly
// one bit, and together they fill the body exactly. The string table must
// also name an installed character set, format 1 and at least one record.
bool CheckSections(Bytes file) {
  if (file.size() < kLrcHeaderSize) return false;
  std::uint32_t mask = U32At(file, kSectionMaskOffset);
  std::int64_t remaining = U32At(file, kBodySizeOffset);
  std::int64_t count = std::popcount(mask);
  if (static_cast<std::uint64_t>(remaining) > file.size() - kLrcHeaderSize) return false;
  std::uint64_t position = kLrcHeaderSize;
  while (mask != 0) {
    // NB: the section header's sizes are read only once its 16 bytes are known to be there.
    if (remaining < static_cast<std::int64_t>(kMinSectionHeaderSize)) return false;
    const Bytes head = file.subspan(position, kMinSectionHeaderSize);
    const std::uint32_t type = U32At(head, kSectionTypeOffset);
    const std::uint64_t header_size = U32At(head, kSectionHeaderSizeOffset);
    const std::uint64_t data_size = U32At(head, kSectionDataSizeOffset);
    remaining -= static_cast<std::int64_t>(header_size + data_size);
    if (remaining < 0 || header_size < kMinSectionHeaderSize || data_size == 0) return false;
    if (std::popcount(type) != 1) return false;
    if (type == kLrcStringSection) {
      const Bytes section = file.subspan(position, header_size + data_size);
      if (header_size < kMinStringTableHeaderSize) return false;
      if (!LrcCharSetHasFont(section[kCharSetOffset])) return false;
      if (U32At(section, kFormatOffset) != kLrcStringFormat || U32At(section, kRecordCountOffset) == 0) return false;
    }
    mask &= ~type;
    --count;
    position += header_size + data_size;
  }
  return count == 0 && remaining == 0;
}

Bytes FindStringTable(Bytes file) {
  const int sections = std::popcount(U32At(file, kSectionMaskOffset));
  std::uint64_t position = kLrcHeaderSize;
  for (int i = 0; i < sections; ++i) {
    const Bytes section = SectionAt(file, position);
    if (section.empty()) return {};
    if (U32At(section, kSectionTypeOffset) == kLrcStringSection) return section;
    position += section.size();
  }
  return {};
}

std::optional<Record> ReadRecord(Bytes table, std::uint64_t offset, std::uint64_t* next) {
  if (!Fits(table, offset, kRecordHeaderSize)) return std::nullopt;
  const Bytes head = table.subspan(offset, kRecordHeaderSize);
  const std::uint64_t extra_size = U16At(head, kRecordExtraSizeOffset);
  const std::uint64_t text_size = U16At(head, kRecordTextSizeOffset);
  const std::uint64_t size = kRecordHeaderSize + extra_size + text_size;
  if (!Fits(table, offset, size) || extra_size < kMinExtraSize) return std::nullopt;

  Record record;
  record.id = U32At(head, kRecordIdOffset);
  record.kind = U16At(head, kRecordKindOffset);
  record.flags = head[kRecordFlagsOffset];
  record.key = U16At(table, offset + kRecordHeaderSize);
  record.text_size = static_cast<WORD>(text_size);
  record.text = table.subspan(offset + kRecordHeaderSize + extra_size, text_size);
  // The text may sit at any byte offset, so its characters are read, never cast.
  const std::size_t units = text_size / 2;
  while (record.length < units && record.At(record.length) != 0) ++record.length;
  if (record.length == units) return std::nullopt;  // no NUL inside the text size
  if (next) *next = offset + size;
  return record;
}

Bytes RecordBytes(const BYTE* record) {
  if (record == nullptr) return {};
  const Bytes head(record, kRecordHeaderSize);
  return Bytes(record,
               kRecordHeaderSize + U16At(head, kRecordExtraSizeOffset) + U16At(head, kRecordTextSizeOffset));
}

// The records follow the table's header without padding, as many as its
// count, and fill its data exactly; each has an extra part of at least 2
// bytes and an even, non-empty text that ends with a NUL inside its size.
bool ValidateStrings(Bytes section) {
  if (section.size() < kMinStringTableHeaderSize) return false;
  const std::uint64_t header_size = U32At(section, kSectionHeaderSizeOffset);
  std::int64_t remaining = U32At(section, kSectionDataSizeOffset);
  const std::uint32_t count = U32At(section, kRecordCountOffset);
  if (header_size < kMinStringTableHeaderSize || header_size > section.size() ||
      static_cast<std::uint64_t>(remaining) != section.size() - header_size)
    return false;
  std::uint64_t position = header_size;
  // Every record takes at least 16 bytes, so a large count ends at the data's end.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (remaining < static_cast<std::int64_t>(kRecordHeaderSize)) return false;
    const Bytes head = section.subspan(position, kRecordHeaderSize);
    const std::uint64_t extra_size = U16At(head, kRecordExtraSizeOffset);
    const std::uint64_t text_size = U16At(head, kRecordTextSizeOffset);
    remaining -= static_cast<std::int64_t>(kRecordHeaderSize + extra_size + text_size);
    if (remaining < 0 || text_size == 0 || text_size % 2 != 0 || extra_size < kMinExtraSize) return false;
    std::uint64_t next = 0;
    if (!ReadRecord(section, position, &next)) return false;
    position = next;
  }
  return remaining == 0;
}

}  // namespace lrc_internal
