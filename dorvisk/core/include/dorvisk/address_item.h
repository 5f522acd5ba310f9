// The address item: one destination of the send dialog, and the lists of them.
//
// An address item is an entry or a group of the device's personal or shared
// address book, or a fax number or e-mail address the user typed. The same
// record, filled with texts, carries the titles of the list columns.
#pragma once

#include "classlib/cstring.h"
#include "classlib/list.h"

// The ID of a group read from the device's group list.
inline constexpr char16_t kGroupItemId[] = u"GID";
// The ID of a destination the user typed (eight asterisks).
inline constexpr char16_t kTypedItemId[] = u"********";

// The twelve texts of one destination, in the order of the device's tags
// (ID, COMP, COMPKANA, NAME, NAMEKANA, FAX, MAIL, then the group's NAME,
// FAXID, MAILTOID, MAILCCID and MAILBCCID). A new record has all of them empty.
struct __TAG_AI__ {
  static constexpr int kFieldCount = 12;

  CString m_sId;                // 0: the device's entry ID, kGroupItemId or kTypedItemId
  CString m_sCompany;           // 1
  CString m_sCompanyReading;    // 2: kana
  CString m_sName;              // 3: for a group, the group's name
  CString m_sNameReading;       // 4: kana
  CString m_sFaxNumber;         // 5
  CString m_sMailAddress;       // 6
  CString m_sGroupName;         // 7: groups only
  CString m_sFaxMemberIds;      // 8: FAXID
  CString m_sMailToMemberIds;   // 9: MAILTOID
  CString m_sMailCcMemberIds;   // 10: MAILCCID
  CString m_sMailBccMemberIds;  // 11: MAILBCCID

  __TAG_AI__() = default;
  __TAG_AI__(const __TAG_AI__&) = default;
  __TAG_AI__& operator=(const __TAG_AI__&) = default;
  ~__TAG_AI__() = default;

  // Field `index` (0 to 11) in the table's order, for code that walks the
  // fields by number (list columns, saved settings). An index outside 0..11
  // throws CInvalidArgException*.
  CString& Field(int index);
  const CString& Field(int index) const;
};

// TRUE when any of the twelve fields differs, compared exactly (letter case
// counts). The Send command uses it to tell a listed destination that no
// longer matches the address book.
bool operator!=(const __TAG_AI__& left, const __TAG_AI__& right);

// TRUE when `search` occurs, letter case counting, in any of fields 1 to 11;
// the ID is not searched. An empty search text matches every record.
BOOL MatchAddressItem(const __TAG_AI__& item, const CString& search);

// A list of address items, held by value; destroying or emptying it destroys
// every record. Nodes come in blocks of 10.
class CAIList : public CList<__TAG_AI__, __TAG_AI__&> {
 public:
  CAIList() = default;
  ~CAIList() override = default;

  // Appends a record whose fields 0 to 6 are the seven texts and whose group
  // fields are empty; returns the new number of records.
  int AddItem(const CString& id, const CString& company, const CString& company_reading, const CString& name,
              const CString& name_reading, const CString& fax_number, const CString& mail_address);
};

// The address-book page's two counters of typed destinations. A page keeps
// one and calls CountManualEntry for each destination the user types or that
// becomes a typed one.
struct ManualEntryCounters {
  int m_nFaxManual = 0;
  int m_nMailManual = 0;

  // Destination type 0 (FAX) counts one more typed fax number; 1 to 3 (TO,
  // CC, BCC) one more typed e-mail address; other types change nothing.
  // Logs the kind and the counter.
  void CountManualEntry(int type);
};
