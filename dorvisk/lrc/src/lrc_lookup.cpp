// The lookup of a text by its id: the first record in file order wins.
#include "lrc/lrc_reader.h"
#include "lrc_file_layout.h"
#include "lrc_text_format.h"

namespace {

using lrc_internal::Bytes;

// The string table of a loaded state, inside its file image; empty when the
// state has none (or its pointers do not describe one).
Bytes StringTableOf(const LrcReaderState* state) {
  if (state->string_table == nullptr || state->file_image == nullptr) return {};
  const Bytes file(state->file_image, state->file_size);
  if (state->string_table < file.data() || state->string_table >= file.data() + file.size()) return {};
  return lrc_internal::SectionAt(file, static_cast<std::uint64_t>(state->string_table - file.data()));
}

void NoteFallback(LrcReaderState* state) {
  if (state->ui_lookup == 0) state->fallback_marker |= 1;
}

}  // namespace

WCHAR* CLrcReader::FindString(LrcReaderState* state, UINT id) {
  if (state == nullptr) return nullptr;
  const Bytes table = StringTableOf(state);
  if (table.empty()) {
    // No texts at all: this lookup, too, is answered by the fallback.
    NoteFallback(state);
    return nullptr;
  }
  const std::uint32_t count = lrc_internal::U32At(table, lrc_internal::kRecordCountOffset);
  std::uint64_t position = lrc_internal::U32At(table, lrc_internal::kSectionHeaderSizeOffset);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t next = 0;
    const auto record = lrc_internal::ReadRecord(table, position, &next);
    if (!record) break;
    if (record->id == id) return lrc_internal::FormatRecord(*record);
    position = next;
  }
  NoteFallback(state);
  return nullptr;
}
