// The print journal's file: written to a private name and renamed into
// place when complete; read back record by record through bounded reads.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "gdi_journal_format.h"
#include "platform/base/unique_fd.h"

namespace platform::gdi::internal {

class JournalFileWriter {
 public:
  // Makes the file beside `path` (exclusively, 0600, never through a link)
  // and writes the journal header. nullopt with the last error set.
  static std::optional<JournalFileWriter> Create(std::u16string_view path);
  JournalFileWriter(JournalFileWriter&&) noexcept = default;
  JournalFileWriter& operator=(JournalFileWriter&&) noexcept = default;
  // An uncommitted journal is removed.
  ~JournalFileWriter();

  // FALSE with ERROR_INVALID_PARAMETER for a record beyond the format's
  // limits, or the write's error.
  BOOL Append(const JournalRecord& record);
  // Append of a BITMAP record straight from the draw, its bits not copied.
  BOOL AppendBitmap(const BitmapDraw& draw);
  // Writes what is buffered and renames the file to the journal's path.
  BOOL Commit();
  void Discard();

 private:
  JournalFileWriter() = default;
  BOOL Flush();
  BOOL Refuse();
  BOOL AppendPieces(RecordType type, const PayloadPieces& payload);

  platform::internal::UniqueFd fd_;
  std::filesystem::path partial_;
  std::filesystem::path final_;
  std::vector<BYTE> buffer_;
  bool failed_ = false;
};

// Reads a whole journal, checking each record and the grammar, and hands
// each record to `visit` (its own decoded copy, which it may change) (which may stop the reading by answering FALSE;
// its last error then stands). FALSE with ERROR_INVALID_DATA for a journal
// that is not well-formed, or the error of opening or reading it.
BOOL ReadJournal(std::u16string_view path, const std::function<BOOL(JournalRecord&)>& visit);

}  // namespace platform::gdi::internal
