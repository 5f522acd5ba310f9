/*
 * Turns the spec structs into language-file bytes: records into record bytes, records into a
 * string-table section, sections into a body behind a 152-byte header (magic, version, 128 filler
 * bytes, then four 32-bit words). Every size, count and mask field takes the test's override when
 * one is set, and otherwise the value measured from the bytes actually written. A damage therefore
 * changes one field while the rest stay true. BodySizeOf and DataSizeOf rebuild a spec to measure
 * those true sizes, and WriteLrcFile puts an image on disk.
 */
#include "lrc_file_builder.h"

#include <bit>
#include <fstream>
#include <stdexcept>

#include "platform/base/record.h"

namespace lrc_test {
namespace {

// A record is 12 fixed bytes (id, kind, flags, a zero byte, extra size, text size), then the extra
// data, then the UTF-16 text. The extra data always starts with the 2-byte key, even when the key
// is 0. "File" with its NUL gives extra size 2, text size 10 and 24 bytes in all.
std::vector<BYTE> RecordBytes(const RecordSpec& record) {
  platform::ByteWriter extra;
  extra.U16(record.key);
  extra.Zeros(record.extra_padding);
  platform::ByteWriter text;
  for (char16_t c : record.text) text.U16(c);
  if (record.terminated) text.U16(0);

  platform::ByteWriter out;
  out.U32(record.id);
  out.U16(record.kind);
  out.U8(record.flags);
  out.U8(0);
  // An override changes only the size written; the bytes behind it stay as built, so the record no
  // longer matches its sizes.
  out.U16(record.extra_size.value_or(static_cast<WORD>(extra.size())));
  out.U16(record.text_size.value_or(static_cast<WORD>(text.size())));
  out.Bytes(extra.bytes().data(), extra.size());
  out.Bytes(text.bytes().data(), text.size());
  return out.Take();
}

// A section is a 16-byte header (type, header size, data size, a zero word) plus its fields, then
// its data. A string table's fields are char set, format and record count, which gives header size
// 28; other types have no fields, which gives 16.
std::vector<BYTE> SectionBytes(const SectionSpec& section) {
  platform::ByteWriter fields;
  std::vector<BYTE> data;
  if (section.type == kLrcStringSection) {
    fields.U32(section.char_set);
    fields.U32(section.format);
    fields.U32(section.record_count.value_or(static_cast<DWORD>(section.records.size())));
    for (const RecordSpec& record : section.records) {
      const auto bytes = RecordBytes(record);
      data.insert(data.end(), bytes.begin(), bytes.end());
    }
  } else {
    data = section.data;
  }
  // The padding is added before the header size is taken, and the tail before the data size, so
  // both count in the true sizes.
  fields.Zeros(section.header_padding);
  data.insert(data.end(), section.data_tail.begin(), section.data_tail.end());

  platform::ByteWriter out;
  out.U32(section.type);
  out.U32(section.header_size.value_or(static_cast<DWORD>(16 + fields.size())));
  out.U32(section.data_size.value_or(static_cast<DWORD>(data.size())));
  out.U32(0);
  out.Bytes(fields.bytes().data(), fields.size());
  out.Bytes(data.data(), data.size());
  return out.Take();
}

}  // namespace

std::vector<BYTE> BuildLrc(const FileSpec& file) {
  std::vector<BYTE> body;
  DWORD mask = 0;
  for (const SectionSpec& section : file.sections) {
    const auto bytes = SectionBytes(section);
    body.insert(body.end(), bytes.begin(), bytes.end());
    // A repeated type sets its bit only once, so the mask alone cannot show two sections of one
    // type.
    mask |= section.type;
  }
  body.insert(body.end(), file.body_tail.begin(), file.body_tail.end());

  platform::ByteWriter out;
  out.Bytes(file.magic.data(), file.magic.size());
  out.Bytes(file.version.data(), file.version.size());
  // The bytes no reader reads are filled, so that a reader that did read them would be noticed.
  for (int i = 8; i < 136; ++i) out.U8(0xA5);
  out.U32(file.header_size.value_or(kLrcHeaderSize));
  out.U32(file.body_size.value_or(static_cast<DWORD>(body.size())));
  out.U32(file.mask.value_or(mask));
  out.U32(0xA5A5A5A5u);
  out.Bytes(body.data(), body.size());
  return out.Take();
}

DWORD BodySizeOf(const FileSpec& file) { return static_cast<DWORD>(BuildLrc(file).size() - kLrcHeaderSize); }

DWORD DataSizeOf(const SectionSpec& section) {
  SectionSpec plain = section;
  // The overrides are dropped so that the header-size word read back below is the true one; for
  // GoodFile's string table this gives 106 bytes less 28, which is 78.
  plain.header_size.reset();
  plain.data_size.reset();
  const auto bytes = SectionBytes(plain);
  platform::ByteReader reader(bytes.data(), bytes.size());
  reader.Skip(4);
  return static_cast<DWORD>(bytes.size()) - reader.U32();  // all but its header
}

SectionSpec StringTable(std::vector<RecordSpec> records, DWORD char_set) {
  SectionSpec section;
  section.type = kLrcStringSection;
  section.char_set = char_set;
  section.records = std::move(records);
  return section;
}

SectionSpec OtherSection(DWORD type, std::size_t data_size) {
  SectionSpec section;
  section.type = type;
  for (std::size_t i = 0; i < data_size; ++i) section.data.push_back(static_cast<BYTE>(0x40 + i));
  return section;
}

FileSpec GoodFile() {
  FileSpec file;
  file.sections.push_back(OtherSection(4));
  file.sections.push_back(StringTable({
      {.id = 20, .text = u"File", .flags = kLrcHasAccessKey, .key = u'f'},
      {.id = 10, .text = u"Cancel"},
      {.id = 30, .text = u"Print", .flags = kLrcHasAccessKey | kLrcAppendEllipsis, .key = u'x'},
  }));
  return file;
}

void WriteLrcFile(const std::filesystem::path& path, const std::vector<BYTE>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace lrc_test
