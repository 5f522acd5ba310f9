// The print journal's records (see platform/gdi/journal.h for the layout):
// their payloads encoded and decoded, checked field by field, and the
// grammar a journal's records follow.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/driver_host.h"
#include "platform/gdi/journal.h"

namespace platform::gdi::internal {

inline constexpr BYTE kJournalMagic[4] = {'N', 'V', 'J', 'L'};
inline constexpr std::size_t kJournalHeaderBytes = 8;
inline constexpr std::size_t kRecordHeaderBytes = 8;  // type, reserved, length
inline constexpr std::size_t kRecordTrailerBytes = 4;  // CRC-32

// Limits a journal's fields must keep; a larger value is a corrupt journal.
inline constexpr std::size_t kMaxRecordBytes = kJournalLargestRecordBytes;
inline constexpr std::size_t kMaxDocumentNameUnits = 32767;
inline constexpr std::size_t kMaxDevmodeBytes = 2 * 65535;

enum class RecordType : WORD {
  kDocument = 1,
  kPage = 2,
  kBitmap = 3,
  kEndPage = 4,
  kReset = 5,
  kEnd = 6,
  kText = 7,
  kPath = 8,
};

struct JournalRecord {
  RecordType type = RecordType::kEnd;
  std::u16string document_name;  // kDocument
  std::vector<BYTE> devmode;     // kDocument, kReset
  BitmapDraw draw;               // kBitmap
  TextDraw text;                 // kText
  PathDraw path;                 // kPath
  SIZEL page_size{};             // kPage: the recording device's page; 0 x 0 in a journal from before
};

// CRC-32 with the IEEE polynomial (reflected, as zip and PNG use it).
DWORD Crc32(std::span<const BYTE> bytes, DWORD crc = 0);

// True when `devmode` is empty or holds exactly dmSize + dmDriverExtra bytes.
bool DevmodeIsWhole(std::span<const BYTE> devmode);

// A BITMAP payload in three pieces: the fields before the source's bits,
// the bits themselves (the draw's own, not copied: a page's bitmap is the
// largest thing a journal holds) and the fields after them.
struct PayloadPieces {
  std::vector<BYTE> head;
  std::span<const BYTE> bits;
  std::vector<BYTE> tail;
  std::size_t size() const { return head.size() + bits.size() + tail.size(); }
};
// nullopt for a draw that is not valid or beyond the record limit.
std::optional<PayloadPieces> EncodeBitmapPieces(const BitmapDraw& draw);

// The record's payload; nullopt when a field is beyond its limit.
std::optional<std::vector<BYTE>> EncodePayload(const JournalRecord& record);
// The record a payload holds; nullopt for any field that is out of range or
// inconsistent, and for bytes left over. A BITMAP's source bits are built in
// the storage of `spare_bits`, so that a reader reuses one page's memory for
// the next rather than taking fresh pages for each.
std::optional<JournalRecord> DecodePayload(WORD type, std::span<const BYTE> payload,
                                           std::vector<BYTE> spare_bits = {});

// Where a journal's records stand against its grammar:
//   DOCUMENT (RESET | PAGE (BITMAP | TEXT | PATH)* END_PAGE)* END
class JournalGrammar {
 public:
  // False when `type` may not come next.
  bool Accept(RecordType type);
  bool complete() const { return state_ == State::kDone; }
  bool in_page() const { return state_ == State::kInPage; }

 private:
  enum class State { kStart, kBetweenPages, kInPage, kDone };
  State state_ = State::kStart;
};

}  // namespace platform::gdi::internal
