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
  // A journal that is played while it is recorded: made at `path` itself
  // (exclusively, 0600, never through a link), and each CommitPages tells
  // its player through `commits` (a connected stream socket, duplicated
  // here) how far the file holds whole, checked-to-be pages: a u64
  // little-endian length of the file. The player ends its reading at the
  // END record; the socket closing before it means the recording stopped.
  static std::optional<JournalFileWriter> CreateStreaming(std::u16string_view path, int commits);
  JournalFileWriter(JournalFileWriter&&) noexcept = default;
  JournalFileWriter& operator=(JournalFileWriter&&) noexcept = default;
  // An uncommitted journal is removed.
  ~JournalFileWriter();

  // FALSE with ERROR_INVALID_PARAMETER for a record beyond the format's
  // limits, or the write's error.
  BOOL Append(const JournalRecord& record);
  // Append of a BITMAP record straight from the draw, its bits not copied.
  BOOL AppendBitmap(const BitmapDraw& draw);
  // Outside a page: a streaming journal's records so far are written and
  // announced to its player; a whole journal keeps them buffered. FALSE
  // with the error of the write or the announcement (ERROR_NO_DATA: the
  // player has gone).
  BOOL CommitPages();
  // Writes what is buffered and renames the file to the journal's path (a
  // streaming journal: announces the end and closes its commits).
  BOOL Commit();
  void Discard();

 private:
  JournalFileWriter() = default;
  BOOL Flush();
  BOOL Refuse();
  BOOL AppendPieces(RecordType type, const PayloadPieces& payload);
  BOOL Write(const BYTE* data, std::size_t size);
  BOOL OpenPrivate(std::u16string_view path);

  platform::internal::UniqueFd fd_;
  platform::internal::UniqueFd commits_;  // a streaming journal's
  std::uint64_t written_ = 0;             // bytes in the file
  std::filesystem::path partial_;
  std::filesystem::path final_;
  std::vector<BYTE> buffer_;
  bool failed_ = false;
};

// A journal file opened for reading (never through a link, a regular file)
// whose records are read a committed range at a time.
class JournalSource {
 public:
  // nullopt with ERROR_INVALID_DATA for a link or what is no regular file,
  // or the error opening it.
  static std::optional<JournalSource> Open(std::u16string_view path);
  // The file's size now; nullopt with the error.
  std::optional<std::uint64_t> Size() const;
  // Checks the header and reads the records in [position, end): each is
  // checked (CRC, fields, `grammar`) and handed to `visit` before the next
  // is read. `end` must fall on a record's end. FALSE with
  // ERROR_INVALID_DATA for what is not well-formed, or `visit`'s FALSE.
  BOOL Read(std::uint64_t end, JournalGrammar& grammar, const std::function<BOOL(JournalRecord&)>& visit);
  std::uint64_t position() const { return position_; }
  // Where a read starts again (after a checking read of the same range).
  void Rewind(std::uint64_t position) { position_ = position; }

 private:
  explicit JournalSource(platform::internal::UniqueFd fd) : fd_(std::move(fd)) {}
  platform::internal::UniqueFd fd_;
  std::uint64_t position_ = 0;
  std::vector<BYTE> record_;       // one record's bytes, used again
  std::vector<BYTE> spare_bits_;   // one bitmap's bits, used again
};

// Reads a whole journal, checking each record and the grammar, and hands
// each record to `visit` (its own decoded copy, which it may change) (which may stop the reading by answering FALSE;
// its last error then stands). FALSE with ERROR_INVALID_DATA for a journal
// that is not well-formed, or the error of opening or reading it.
BOOL ReadJournal(std::u16string_view path, const std::function<BOOL(JournalRecord&)>& visit);

}  // namespace platform::gdi::internal
