// Bounded reading of a language file's image: the header, the sections, the
// string table and its records.
//
// Every function here takes the bytes it may read as a span and reads them
// through platform::ByteReader, so a size, offset or count in the file can
// never take a read past the bytes present; sums of sizes are taken in 64
// bits, so no 32-bit field can wrap them. The pointer forms of the public
// header (CheckLrcSections, ValidateLrcStrings, FormatLrcText) make their
// span from the sizes that the earlier checks vouched for.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/base/types.h"

namespace lrc_internal {

using Bytes = std::span<const BYTE>;

// Offsets of the file header.
inline constexpr std::size_t kMagicOffset = 0;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kHeaderSizeOffset = 136;
inline constexpr std::size_t kBodySizeOffset = 140;
inline constexpr std::size_t kSectionMaskOffset = 144;

// Offsets of a section header, and the string table's fields behind them.
inline constexpr std::size_t kSectionTypeOffset = 0;
inline constexpr std::size_t kSectionHeaderSizeOffset = 4;
inline constexpr std::size_t kSectionDataSizeOffset = 8;
inline constexpr std::size_t kCharSetOffset = 16;
inline constexpr std::size_t kFormatOffset = 20;
inline constexpr std::size_t kRecordCountOffset = 24;
inline constexpr std::uint64_t kMinSectionHeaderSize = 16;
// The string table's own fields end here, so its header is never shorter.
inline constexpr std::uint64_t kMinStringTableHeaderSize = 28;

// Offsets of a string record; its extra data begins at kRecordHeaderSize.
inline constexpr std::size_t kRecordIdOffset = 0;
inline constexpr std::size_t kRecordKindOffset = 4;
inline constexpr std::size_t kRecordFlagsOffset = 6;
inline constexpr std::size_t kRecordExtraSizeOffset = 8;
inline constexpr std::size_t kRecordTextSizeOffset = 10;
inline constexpr std::uint64_t kRecordHeaderSize = 12;
inline constexpr std::uint64_t kMinExtraSize = 2;

// The little-endian value at `offset`, or 0 when it is not all inside `bytes`.
std::uint32_t U32At(Bytes bytes, std::size_t offset);
std::uint16_t U16At(Bytes bytes, std::size_t offset);

// The header's own checks (magic, header size, body size against the file
// size, a mask unless the body is empty); `header` holds at least its 152 bytes.
bool HeaderIsValid(Bytes header, std::uint64_t file_size);

// The bytes of a file image by its header's body size, and of a section by
// its own sizes (for the pointer forms, whose sizes earlier checks vouched for).
Bytes FileOfHeader(const BYTE* header);
Bytes SectionOfHeader(const BYTE* section);

// The section check and the string check of the loader, on exactly the
// bytes of the file and of one section (its header and its data).
bool CheckSections(Bytes file);
bool ValidateStrings(Bytes section);

// The bytes of the section that begins at `offset` of `file` (its header
// and data, by its own sizes); empty when they are not all inside `file`.
Bytes SectionAt(Bytes file, std::uint64_t offset);
// The first string table of a checked file; empty when it has none.
Bytes FindStringTable(Bytes file);

// One string record, read from a checked string table.
struct Record {
  DWORD id = 0;
  WORD kind = 0;
  BYTE flags = 0;
  WCHAR key = 0;  // the first character of the extra data
  WORD text_size = 0;
  Bytes text;              // the text's bytes, at any alignment
  std::size_t length = 0;  // its characters before the NUL

  // The text's character `index` (below `length`), read byte by byte.
  WCHAR At(std::size_t index) const {
    return static_cast<WCHAR>(text[2 * index] | (text[2 * index + 1] << 8));
  }
};
// The record at `offset` of `table`, and where the next one begins; nullopt
// when its sizes do not fit `table`, its extra part is shorter than the key
// or its text has no NUL.
std::optional<Record> ReadRecord(Bytes table, std::uint64_t offset, std::uint64_t* next);
// The bytes of the record that begins at `record`, by its own sizes (for
// the pointer form of FormatLrcText, whose record a string check vouched for).
Bytes RecordBytes(const BYTE* record);

}  // namespace lrc_internal
