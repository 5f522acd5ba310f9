/*
 * Exercises the fax send path from destination rows to the job pipe. CollectDestinations splits
 * rows into typed (index 0) and registered (index 1) collections. BuildFaxBlock turns those
 * collections, the chosen options and a cover-page table into PJL text, and SendFaxParameters
 * writes that block to the job pipe. Typed and Entry build the two row shapes, Block chains
 * collection and building, and the remaining tests cover line flags, cover-page choice and
 * reconciliation with the address books.
 */
#include "dorvisk/send_command.h"

#include <gtest/gtest.h>

#include <string>

#include "brimlet/fax_block.h"
#include "job_pipe_recorder.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

// Builds a typed row: it carries the fixed typed id, and its readings copy company and name, so
// the defaults leave all four empty.
__TAG_AI__ Typed(const char16_t* fax, const char16_t* mail, const char16_t* company = u"", const char16_t* name = u"") {
  __TAG_AI__ row;
  row.m_sId = kTypedItemId;
  row.m_sFaxNumber = fax;
  row.m_sMailAddress = mail;
  row.m_sCompany = company;
  row.m_sCompanyReading = company;
  row.m_sName = name;
  row.m_sNameReading = name;
  return row;
}

// Builds a row with a caller-chosen id and a fixed name and company, shaped like an address-book
// entry; the readings stay unset.
__TAG_AI__ Entry(const char16_t* id, const char16_t* fax, const char16_t* mail) {
  __TAG_AI__ row;
  row.m_sId = id;
  row.m_sName = u"Entry";
  row.m_sCompany = u"Firm";
  row.m_sFaxNumber = fax;
  row.m_sMailAddress = mail;
  return row;
}

// A null block is recorded as a failure but still returns an empty string, so the caller's find
// checks fail instead of dereferencing null.
std::string Block(const DestinationRows& lists, const FaxBlockChoices& choices, const CoverPageArray& table = {}) {
  auto block = BuildFaxBlock(CollectDestinations(lists), choices, table);
  EXPECT_TRUE(block);
  return block ? std::string(block->begin(), block->end()) : std::string();
}

TEST(SendCommand, TheLineFlagsJoinTheMailKindsOfAClass) {
  struct Case {
    bool to, cc, bcc;
    WORD fax_flags, to_flags, cc_flags, bcc_flags;
  };
  // FAX gets 5 in every case, as does a mail kind listed alone; with TO and BCC, TO gets 3 and BCC
  // gets 6; with all three, TO gets 3, CC 2 and BCC 6. Flags of kinds left empty are not checked.
  const Case cases[] = {
      {false, true, false, 5, 5, 5, 5}, {true, false, true, 5, 3, 2 | 4, 6}, {true, true, true, 5, 3, 2, 6},
      {false, false, true, 5, 5, 1, 5}, {true, false, false, 5, 5, 6, 6},
  };
  for (const Case& c : cases) {
    // &c - cases is the case's index, shown with any failure.
    SCOPED_TRACE(&c - cases);
    std::array<std::vector<__TAG_AI__>, 4> kinds;
    if (c.to) kinds[kToList].push_back({});
    if (c.cc) kinds[kCcList].push_back({});
    if (c.bcc) kinds[kBccList].push_back({});
    EXPECT_EQ(DestinationLineFlags(kinds, kFaxList), c.fax_flags);
    if (c.to) {
      EXPECT_EQ(DestinationLineFlags(kinds, kToList), c.to_flags);
    }
    if (c.cc) {
      EXPECT_EQ(DestinationLineFlags(kinds, kCcList), c.cc_flags);
    }
    if (c.bcc) {
      EXPECT_EQ(DestinationLineFlags(kinds, kBccList), c.bcc_flags);
    }
  }
}

TEST(SendCommand, CoverPagesOutsideTheTableGiveNoCoverPage) {
  CoverPageArray table;
  table[0] = {5, 1, u"shared"};
  table[1] = {7, 0, u"private"};
  struct Case {
    BOOL attach;
    int index;
    BOOL cover;
    int id;
  };
  // Entry 0 gives its id 5, and entry 1 (second field 0) gives 0x107, its id 7 plus 0x100. Index
  // 2, negative or huge indices, and attach FALSE even with index 0 all give no cover and id -1.
  const Case cases[] = {
      {TRUE, 0, TRUE, 5},    {TRUE, 1, TRUE, 0x107},     {TRUE, 2, FALSE, -1},  {TRUE, 200, FALSE, -1},
      {TRUE, -1, FALSE, -1}, {TRUE, 1000000, FALSE, -1}, {FALSE, 0, FALSE, -1},
  };
  for (const Case& c : cases) {
    FaxBlockChoices choices;
    choices.cover_page_attach = c.attach;
    choices.cover_page_index = c.index;
    const CoverSelection selection = SelectCoverPage(choices, table);
    EXPECT_EQ(selection.cover, c.cover) << (&c - cases);
    EXPECT_EQ(selection.id, c.id) << (&c - cases);
  }
}

TEST(SendCommand, RowsAreSortedIntoTypedAndRegisteredDestinations) {
  DestinationRows lists;
  // The typed FAX row with no number and the typed TO row with neither address are dropped; a
  // typed row with a mail address but no number does not reach typed FAX.
  lists[kFaxList] = {Typed(u"0312/P5", u"x@y"), Entry(u"123456789", u"0399", u"e@f"), Typed(u"", u"only@mail")};
  lists[kToList] = {Typed(u"", u""), Typed(u"0311", u"to@x")};
  __TAG_AI__ group;
  group.m_sId = kGroupItemId;
  group.m_sName = u"Team";
  group.m_sGroupName = u"Team";
  group.m_sFaxMemberIds = u"1,2";
  group.m_sMailCcMemberIds = u"3";
  // The copy differs only in its empty group name.
  __TAG_AI__ nameless = group;
  nameless.m_sGroupName.Empty();
  lists[kGroupList] = {group, nameless};

  const DestinationCollections out = CollectDestinations(lists);
  ASSERT_EQ(out[0][kFaxList].size(), 1u) << "a typed FAX row without a number is left out";
  ASSERT_EQ(out[0][kToList].size(), 1u) << "a typed TO row without an address is left out";
  // Registered FAX holds the entry and the named group; the nameless group adds nothing, and the
  // named group's CC member list yields the single CC row.
  ASSERT_EQ(out[1][kFaxList].size(), 2u);
  // The nine-character id comes out as its first eight characters, and the name is cleared.
  EXPECT_TRUE(out[1][kFaxList][0].m_sId == u"12345678");
  EXPECT_TRUE(out[1][kFaxList][0].m_sName.IsEmpty());
  EXPECT_TRUE(out[1][kFaxList][1].m_sId == kGroupItemId);
  ASSERT_EQ(out[1][kCcList].size(), 1u);
  EXPECT_TRUE(out[1][kToList].empty());
  EXPECT_TRUE(out[1][kBccList].empty());
}

// Text that passed the input checks reaches the block as typed; a group's
// member list is cut to what the record holds.
TEST(SendCommand, TheBlockCarriesTheDestinationsAsChosen) {
  platform::testing::TempMachineRoot root;
  DestinationRows lists;
  lists[kFaxList] = {Typed(u"03-1234/P5#*!", u"", u"Acme", u"Tanaka")};
  lists[kToList] = {Typed(u"", u"a@b.c")};
  lists[kCcList] = {Typed(u"", u"c@d.e")};
  __TAG_AI__ group;
  group.m_sId = kGroupItemId;
  group.m_sGroupName = u"Team";
  std::u16string members;
  while (members.size() < 150) members += u"1234,";
  group.m_sFaxMemberIds = members.c_str();
  lists[kGroupList] = {group};
  FaxBlockChoices choices;
  choices.cover_page_attach = TRUE;
  choices.subject = u"Subj";
  const std::string block = Block(lists, choices);
  // The FAX line is number, colon, company, slash, name, with special characters kept; mail
  // addresses are joined with TO: and CC: prefixes in list order.
  EXPECT_NE(block.find("@PJL SET FAXNUMBER=03-1234/P5#*!:Acme/Tanaka\r\n"), std::string::npos) << block;
  EXPECT_NE(block.find("@PJL SET MAILADDRESS=TO:a@b.c,CC:c@d.e\r\n"), std::string::npos) << block;
  const std::string cut(members.begin(), members.begin() + 141);
  EXPECT_NE(block.find("@PJL SET AFAXNUMBER=" + cut + "\r\n"), std::string::npos) << block;
  EXPECT_NE(block.find("@PJL SET COVERPAGE = OFF\r\n"), std::string::npos) << "no cover page in the table";
}

TEST(SendCommand, ChangedAddressBookEntriesAreSentAsTyped) {
  std::array<CAIList, 2> books;
  // Only books[1] is filled, with entries 7 and 8.
  books[1].AddItem(u"7", u"Firm", u"", u"Entry", u"", u"0399", u"new@x");
  books[1].AddItem(u"8", u"Firm", u"", u"Entry", u"", u"0399", u"same@x");
  DestinationRows lists;
  // Row 7's address differs from the book and row 9 is not in it, so both become typed rows that
  // keep the listed text; row 8 matches and keeps its id. Two mail rows turned typed give
  // m_nMailManual 2.
  lists[kToList] = {Entry(u"7", u"0399", u"old@x"), Entry(u"8", u"0399", u"same@x"), Entry(u"9", u"", u"gone@x")};
  ManualEntryCounters counters;
  ReconcileWithAddressBook(lists, books, counters);
  EXPECT_TRUE(lists[kToList][0].m_sId == kTypedItemId);
  EXPECT_TRUE(lists[kToList][0].m_sMailAddress == u"old@x") << "the listed text is sent";
  EXPECT_TRUE(lists[kToList][1].m_sId == u"8");
  EXPECT_TRUE(lists[kToList][2].m_sId == kTypedItemId);
  EXPECT_EQ(counters.m_nMailManual, 2);
  EXPECT_EQ(counters.m_nFaxManual, 0);
}

// Send as the user presses it: the block goes to the job pipe as one
// message; with nothing listed nothing is written.
TEST(SendCommand, SendWritesTheBlockToTheJobPipe) {
  platform::testing::TempMachineRoot root;
  std::array<CAIList, 2> books;
  ManualEntryCounters counters;
  CoverPageArray table;
  FaxBlockChoices choices;
  DestinationRows empty;
  // The recorder is created after this call, so it sees only the second send.
  EXPECT_EQ(SendFaxParameters(empty, books, counters, choices, table, u"", 0), SendOutcome::kNothingToSend);

  DestinationRows lists;
  lists[kFaxList] = {Typed(u"0312/P5", u"")};
  // Built beforehand with the same choices and empty table, so it must equal what the send writes.
  const std::string block = Block(lists, choices);
  testing::JobPipeRecorder pipe;
  EXPECT_EQ(SendFaxParameters(lists, books, counters, choices, table, u"", 0), SendOutcome::kSent);
  // One message: Ok and CRLF, the block length in decimal and CRLF, then the block bytes.
  EXPECT_EQ(pipe.Bytes(), "Ok\r\n" + std::to_string(block.size()) + "\r\n" + block);
}

}  // namespace
}  // namespace dorvisk
