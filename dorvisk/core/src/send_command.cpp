/*
 * Turns the send dialog's destination lists into a fax job block and sends it through the job
 * pipe. SendFaxParameters first checks registered rows against the address books, and rows that
 * are missing or differ become typed entries and are counted. CollectDestinations then splits the
 * rows by class and kind, cuts them to record widths and spreads each group over the kinds its
 * member fields name. BuildFaxBlock runs BlockPass twice over a FaxPool, once to measure and once
 * to fill, and copies out the used bytes.
 */
#include "dorvisk/send_command.h"

#include <algorithm>
#include <cstring>

#include "brimlet/fax_block.h"
#include "dorvisk/job_pipe_client.h"
#include "dorvisk/program_log.h"

namespace dorvisk {
namespace {

// Index 0 of DestinationCollections, and the class part of each parameter number in BlockPass.
constexpr int kTypedClass = 0;
constexpr int kRegisteredClass = 1;
constexpr int kKindCount = 4;  // FAX, TO, CC, BCC; groups are spread over them

// What the destination record holds of each field, in characters.
constexpr int kIdChars = 8;
constexpr int kCompanyChars = 50;
constexpr int kNameChars = 30;
constexpr int kFaxChars = 40;
constexpr int kMailChars = 50;
// A group's member-ID list and its zero fill the whole 284-byte record.
constexpr int kMemberListChars = 141;
constexpr int kSubjectChars = 80;
constexpr int kBodyChars = 1024;

// Bits that tell the receiver whether a kind's records begin, continue or end an address line.
constexpr WORD kBeginLine = 0x1;
constexpr WORD kContinueLine = 0x2;
constexpr WORD kEndLine = 0x4;

// The member-ID field of a group for each kind.
constexpr int kMemberField[kKindCount] = {8, 9, 10, 11};

// The FAX kind carries the fax number; every other kind carries the mail address.
const CString& AddressOf(const __TAG_AI__& row, int kind) {
  return kind == kFaxList ? row.m_sFaxNumber : row.m_sMailAddress;
}

template <std::size_t N>
void CopyField(WCHAR (&field)[N], const CString& text) {
  // Copies at most N - 1 characters. The record is zero-filled first, so the field stays
  // terminated: a 12-character text in a 9-element field keeps 8.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), N - 1);
  std::copy_n(text.GetString(), count, field);
}

__TAG_ADDRESSTABLE MakeRecord(const __TAG_AI__& item, int destination_class, int kind) {
  __TAG_ADDRESSTABLE record{};
  // A registered group row writes its member-ID list over the whole record instead of the ID and
  // address fields.
  if (destination_class == kRegisteredClass && item.m_sId == kGroupItemId) {
    const CString& members = item.Field(kMemberField[kind]);
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(members.GetLength()), kMemberListChars);
    // The buffer is zero-filled and holds kMemberListChars + 1 characters, so a full-length list
    // still ends with a zero.
    WCHAR whole[sizeof(__TAG_ADDRESSTABLE) / sizeof(WCHAR)] = {};
    static_assert(sizeof whole == (kMemberListChars + 1) * sizeof(WCHAR));
    std::copy_n(members.GetString(), count, whole);
    std::memcpy(&record, whole, sizeof record);
    return record;
  }
  // Typed rows take kTypedItemId as their ID and carry company and name; registered rows carry
  // only their own ID and the address.
  CopyField(record.ID, destination_class == kTypedClass ? CString(kTypedItemId) : item.m_sId);
  CopyField(record.Address, AddressOf(item, kind));
  if (destination_class == kTypedClass) {
    CopyField(record.Company, item.m_sCompany);
    CopyField(record.Name, item.m_sName);
  }
  return record;
}

// One pass over the block's calls: counting while the pool has no buffer,
// filling once it has one. The bytes the calls take.
DWORD BlockPass(FaxPool* pool, const DestinationCollections& destinations, const FaxBlockChoices& choices,
                const CoverSelection& cover) {
  // The report's radio shows Off first; the format's radio TIFF-S first.
  const int report = choices.report_index == 1 ? 0 : 1;
  // Maps the radio index to a format code: radio 0 gives 1, radio 1 gives 0, radio 2 gives 2, and
  // anything else gives 0.
  static constexpr int kFormatOfRadio[] = {1, 0, 2};
  const int format =
      choices.file_format_index >= 0 && choices.file_format_index <= 2 ? kFormatOfRadio[choices.file_format_index] : 0;
  // The header call comes first, with the subject cut to 80 characters and the body to 1024.
  DWORD total =
      SetPjlCmdFAX(pool, report, format, cover.cover, cover.id, choices.subject.Left(kSubjectChars).GetString(),
                   choices.body.Left(kBodyChars).GetString());
  for (int destination_class : {kTypedClass, kRegisteredClass}) {
    const auto& kinds = destinations[static_cast<std::size_t>(destination_class)];
    for (int kind = 0; kind < kKindCount; ++kind) {
      const auto& items = kinds[static_cast<std::size_t>(kind)];
      // An empty kind makes no parameter call at all.
      if (items.empty()) continue;
      std::vector<__TAG_ADDRESSTABLE> records;
      records.reserve(items.size());
      for (const __TAG_AI__& item : items) records.push_back(MakeRecord(item, destination_class, kind));
      LONG position = 0;
      // The parameter number is class * 4 + kind, so kind 2 of the registered class gives 1 * 4 +
      // 2 = 6.
      total += SetPjlCmdFAXParam(pool, destination_class * kKindCount + kind, records.data(),
                                 static_cast<int>(records.size()), &position, DestinationLineFlags(kinds, kind),
                                 choices.cover_page_attach ? TRUE : FALSE);
    }
  }
  return total;
}

}  // namespace

int ExchangeCmbIndexToCvpgID(const CoverPageArray& table, int index) {
  LogPrintf(u"Call ExchangeCmbIndexToCvpgID\n");
  // An index outside the table gives -1.
  const int id = index < 0 || index >= static_cast<int>(table.size()) ? -1 : table[static_cast<std::size_t>(index)].nID;
  LogPrintf(u"IN:%d -> OUT:%d\n", index, id);
  return id;
}

std::optional<int> ExchangeCmbIndexToCvpgType(const CoverPageArray& table, int index) {
  if (index < 0 || index >= static_cast<int>(table.size())) return std::nullopt;
  return table[static_cast<std::size_t>(index)].nType;
}

CoverSelection SelectCoverPage(const FaxBlockChoices& choices, const CoverPageArray& table) {
  if (!choices.cover_page_attach) return {FALSE, -1};
  const int id = ExchangeCmbIndexToCvpgID(table, choices.cover_page_index);
  // An ID outside 1 to kMaxCoverPages means no cover page, although the ID is still returned.
  if (id < 1 || id > static_cast<int>(kMaxCoverPages)) return {FALSE, id};
  // A missing type is not equal to 0, so it counts as not private.
  const bool is_private = ExchangeCmbIndexToCvpgType(table, choices.cover_page_index) == 0;
  // A private page (type 0) with ID 5 is sent as 0x105.
  return {TRUE, is_private ? id + 0x100 : id};
}

void ReconcileWithAddressBook(DestinationRows& lists, const std::array<CAIList, 2>& books,
                              ManualEntryCounters& counters) {
  LogPrintf(u"->宛先情報とFAX、TO、CC、BCCの送信宛先一覧をチェック開始\n");
  for (int list = kFaxList; list <= kBccList; ++list) {
    for (__TAG_AI__& row : lists[static_cast<std::size_t>(list)]) {
      LogPrintf(u"   ID=%s NAME=%s COMP=%s FAX=%s MAIL=%s\n", row.m_sId, row.m_sName, row.m_sCompany, row.m_sFaxNumber,
                row.m_sMailAddress);
      if (IsTypedDestination(row)) continue;
      const __TAG_AI__* found = nullptr;
      // Searches the books in order, and the first record with the same ID wins.
      for (const CAIList& book : books) {
        for (POSITION p = book.GetHeadPosition(); p && !found;) {
          const __TAG_AI__& record = book.GetNext(p);
          if (record.m_sId == row.m_sId) found = &record;
        }
        if (found) break;
      }
      // A found record counts as matching only when __TAG_AI__'s operator!= reports no difference.
      if (found && !(*found != row)) {
        LogPrintf(u"      データも一致した\n");
        continue;
      }
      if (found) {
        LogPrintf(u"      データが不一致なので手入力データに変更\n");
      } else {
        LogPrintf(
            u"      "
            u"IDはあるのに同じIDが見つからなかった場合も手入力データにする\n");
      }
      // Rewrites the row in place as a typed entry, keeping its name and addresses, so
      // CollectDestinations puts it in the typed class.
      row.m_sId = kTypedItemId;
      counters.CountManualEntry(list);
    }
  }
  LogPrintf(u"<-宛先情報とFAX、TO、CC、BCCの送信宛先一覧をチェック終了\n");
}

DestinationCollections CollectDestinations(const DestinationRows& lists) {
  DestinationCollections out;
  for (int kind = kFaxList; kind <= kBccList; ++kind) {
    for (const __TAG_AI__& listed : lists[static_cast<std::size_t>(kind)]) {
      // Rows with no ID are left out of the job.
      if (listed.m_sId.IsEmpty()) continue;
      __TAG_AI__ row = listed;
      // Cuts each field to what the destination record holds.
      row.m_sId = row.m_sId.Left(kIdChars);
      row.m_sCompany = row.m_sCompany.Left(kCompanyChars);
      row.m_sName = row.m_sName.Left(kNameChars);
      row.m_sFaxNumber = row.m_sFaxNumber.Left(kFaxChars);
      row.m_sMailAddress = row.m_sMailAddress.Left(kMailChars);
      if (IsTypedDestination(row)) {
        // A typed row with no address for its kind is dropped.
        if (AddressOf(row, kind).IsEmpty()) continue;
        out[kTypedClass][static_cast<std::size_t>(kind)].push_back(row);
      } else {
        // Registered rows are identified by ID alone, so their company and name are cleared.
        row.m_sCompany.Empty();
        row.m_sName.Empty();
        out[kRegisteredClass][static_cast<std::size_t>(kind)].push_back(row);
      }
    }
  }
  // A named group adds one registered row for each kind whose member field is not empty. The row
  // carries kGroupItemId, so MakeRecord writes the member list.
  for (const __TAG_AI__& group : lists[kGroupList]) {
    if (group.m_sGroupName.IsEmpty()) continue;
    for (int kind = 0; kind < kKindCount; ++kind) {
      if (group.Field(kMemberField[kind]).IsEmpty()) continue;
      __TAG_AI__ row = group;
      row.m_sId = kGroupItemId;
      out[kRegisteredClass][static_cast<std::size_t>(kind)].push_back(row);
    }
  }
  return out;
}

// Computed per class. With TO and BCC present and CC empty, TO gets Begin|Continue and BCC gets
// Continue|End. CC alone gets Begin|End, and FAX is always Begin|End.
WORD DestinationLineFlags(const std::array<std::vector<__TAG_AI__>, 4>& kinds, int kind) {
  const bool to = !kinds[kToList].empty(), cc = !kinds[kCcList].empty(), bcc = !kinds[kBccList].empty();
  switch (kind) {
    case kFaxList:
      return kBeginLine | kEndLine;
    case kToList:
      return (cc || bcc) ? (kBeginLine | kContinueLine) : (kBeginLine | kEndLine);
    case kCcList:
      return static_cast<WORD>((to ? kContinueLine : kBeginLine) | (bcc ? 0 : kEndLine));
    default:
      return static_cast<WORD>(((to || cc) ? kContinueLine : kBeginLine) | kEndLine);
  }
}

std::optional<std::vector<BYTE>> BuildFaxBlock(const DestinationCollections& destinations,
                                               const FaxBlockChoices& choices, const CoverPageArray& table) {
  const CoverSelection cover = SelectCoverPage(choices, table);
  FaxPool pool{};
  // The pool starts zeroed with no buffer, so this pass only adds up the sizes.
  const DWORD measured = BlockPass(&pool, destinations, choices, cover);
  // A block that has no buffer would be sent as nothing at all.
  if (!CreatePjlCmdFAXBuffer(&pool, measured)) return std::nullopt;
  // The second pass writes into the buffer sized by the first pass; only pool.used bytes are
  // copied out.
  BlockPass(&pool, destinations, choices, cover);
  std::vector<BYTE> block(pool.lpData, pool.lpData + pool.used);
  FreePjlCmdFAXBuffer(&pool);
  return block;
}

SendOutcome SendFaxParameters(DestinationRows& lists, const std::array<CAIList, 2>& books,
                              ManualEntryCounters& counters, const FaxBlockChoices& choices,
                              const CoverPageArray& table, const CString& server_name, WORD pipe_name_local_id) {
  constexpr char kTag[] = "CDorviskView::CreatePipe";
  // Reconciling comes first, because it rewrites rows and counts manual entries even when nothing
  // is then sent.
  ReconcileWithAddressBook(lists, books, counters);
  // Only when every list is empty is the send skipped; rows dropped later by CollectDestinations
  // still produce a block.
  if (std::all_of(lists.begin(), lists.end(), [](const auto& rows) { return rows.empty(); })) {
    return SendOutcome::kNothingToSend;
  }
  const auto block = BuildFaxBlock(CollectDestinations(lists), choices, table);
  // The outcome stays kNotSent when the buffer cannot be made or the pipe send fails.
  SendOutcome outcome = SendOutcome::kNotSent;
  if (!block) {
    LogPrintf(u"送信データのバッファーを確保できないので送信しない\n");
  } else if (SendJobPipeMessage(kTag, server_name, pipe_name_local_id, *block)) {
    outcome = SendOutcome::kSent;
  }
  LogPrintf(u"送信終了\n");
  return outcome;
}

}  // namespace dorvisk
