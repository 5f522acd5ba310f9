// The Send button's work: the destination lists and the other settings made
// into the fax parameter block that the job pipe carries.
//
//   lists --reconcile with the address book--> lists (changed rows typed)
//         --collect--> typed / registered destinations per kind FAX TO CC BCC
//         --two passes of Brimlet's block calls--> block bytes
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "classlib/cstring.h"
#include "dorvisk/address_item.h"
#include "dorvisk/cover_page_record.h"
#include "dorvisk/destination_lists.h"

namespace dorvisk {

using DestinationRows = std::array<std::vector<__TAG_AI__>, kDestinationListCount>;

// The other-settings page's choices that the block carries.
struct FaxBlockChoices {
  BOOL cover_page_attach = FALSE;
  int cover_page_index = 0;
  CString subject;
  CString body;
  int file_format_index = 1;  // 0 TIFF-S, 1 TIFF, 2 PDF
  int report_index = 0;       // 0 Off, 1 On
};

// The cover page's id of a cover-page list index; -1 for an index outside
// the table.
int ExchangeCmbIndexToCvpgID(const CoverPageArray& table, int index);
// Its type (1 shared, 0 private); none for an index outside the table.
std::optional<int> ExchangeCmbIndexToCvpgType(const CoverPageArray& table, int index);

// The cover flag and number of the block: attached and a real id (1 to 200)
// give the flag and the id, 0x100 added for a private cover page; attached
// without one gives no flag and the id as it is; not attached gives -1.
struct CoverSelection {
  BOOL cover = FALSE;
  int id = -1;
};
CoverSelection SelectCoverPage(const FaxBlockChoices& choices, const CoverPageArray& table);

// Turns every registered FAX, TO, CC and BCC row that no longer matches the
// record of its ID in the personal, then the shared book (or whose ID is in
// neither) into a typed row, counting it on `counters`. GROUP rows stay.
void ReconcileWithAddressBook(DestinationRows& lists, const std::array<CAIList, 2>& books,
                              ManualEntryCounters& counters);

// The destinations to send, [0] typed and [1] registered, each per kind FAX,
// TO, CC, BCC, with the fields cut to what the destination record holds. A
// group row gives one registered destination (ID "GID") per member-ID list
// it has.
using DestinationCollections = std::array<std::array<std::vector<__TAG_AI__>, 4>, 2>;
DestinationCollections CollectDestinations(const DestinationRows& lists);

// The line flags of a kind within one class: the e-mail kinds of a class
// share one PJL line, begun by the first non-empty kind and ended by the last.
WORD DestinationLineFlags(const std::array<std::vector<__TAG_AI__>, 4>& kinds, int kind);

// The whole block; nullopt when its buffer cannot be had.
std::optional<std::vector<BYTE>> BuildFaxBlock(const DestinationCollections& destinations,
                                               const FaxBlockChoices& choices, const CoverPageArray& table);

// What a press of Send came to.
enum class SendOutcome {
  kNothingToSend,  // all five lists empty: the dialog stays open
  kSent,           // the block went to the job pipe
  kNotSent,        // no block buffer, no job pipe, or a failed write
};

// The Send button's work after the controls' values are in the members:
// reconcile, collect, build the block and write it to the job pipe. A block
// whose buffer cannot be had is not sent at all (the job then ends by the
// program's closing cancel).
SendOutcome SendFaxParameters(DestinationRows& lists, const std::array<CAIList, 2>& books,
                              ManualEntryCounters& counters, const FaxBlockChoices& choices,
                              const CoverPageArray& table, const CString& server_name, WORD pipe_name_local_id);

}  // namespace dorvisk
