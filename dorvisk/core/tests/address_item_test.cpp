/*
 * Checks the address record's indexed fields, its inequality and its search, the list that appends
 * records, and the manual-entry counters with their log lines. Entry() and Group() build reference
 * records that the tests copy, alter one field of, or compare against.
 */
#include "dorvisk/address_item.h"

#include <gtest/gtest.h>

#include "classlib/exceptions.h"
#include "log_reader.h"
#include "platform/base/unicode.h"

namespace {

// A person entry with the group fields left empty.
__TAG_AI__ Entry() {
  __TAG_AI__ item;
  item.m_sId = u"0012";
  item.m_sCompany = u"Northwind KK";
  item.m_sCompanyReading = u"のーすうぃんど";
  item.m_sName = u"Sato";
  item.m_sNameReading = u"さとう";
  item.m_sFaxNumber = u"0312345678";
  item.m_sMailAddress = u"sato@example.com";
  return item;
}

// A group entry; Field(0) reads kGroupItemId back as "GID".
__TAG_AI__ Group() {
  __TAG_AI__ item;
  item.m_sId = kGroupItemId;
  item.m_sName = u"Sales";
  item.m_sGroupName = u"Sales";
  item.m_sFaxMemberIds = u"1,2";
  item.m_sMailToMemberIds = u"3";
  item.m_sMailCcMemberIds = u"4";
  item.m_sMailBccMemberIds = u"5";
  return item;
}

TEST(AddressItemTest, NewRecordIsEmptyAndFieldsFollowTheDeviceTagOrder) {
  const __TAG_AI__ empty;
  // Index order: 0 ID, 2 company reading, 3 name, 6 mail, 7 group name, and 8 to 11 the fax, To,
  // Cc and Bcc member lists.
  for (int i = 0; i < __TAG_AI__::kFieldCount; ++i) EXPECT_TRUE(empty.Field(i).IsEmpty());
  const __TAG_AI__ group = Group();
  EXPECT_EQ(group.Field(0), u"GID");
  EXPECT_EQ(group.Field(3), u"Sales");
  EXPECT_EQ(group.Field(7), u"Sales");
  EXPECT_EQ(group.Field(8), u"1,2");
  EXPECT_EQ(group.Field(9), u"3");
  EXPECT_EQ(group.Field(10), u"4");
  EXPECT_EQ(group.Field(11), u"5");
  EXPECT_EQ(Entry().Field(2), u"のーすうぃんど");
  EXPECT_EQ(Entry().Field(6), u"sato@example.com");
  // An out-of-range index throws a CInvalidArgException pointer, which the catcher must Delete.
  for (int bad : {12, -1}) {
    try {
      empty.Field(bad);
      ADD_FAILURE() << bad;
    } catch (CException* e) {
      EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
      e->Delete();
    }
  }
}

TEST(AddressItemTest, AnyDifferingFieldMakesRecordsUnequal) {
  const __TAG_AI__ base = Group();
  EXPECT_FALSE(base != Group());
  for (int i = 0; i < __TAG_AI__::kFieldCount; ++i) {
    SCOPED_TRACE(i);
    __TAG_AI__ changed = base;
    // Field gives a writable reference, so each field in turn is shown to take part in !=.
    changed.Field(i) += u"x";
    EXPECT_TRUE(base != changed);
  }
  __TAG_AI__ upper = Entry();
  upper.m_sMailAddress = u"Sato@example.com";
  EXPECT_TRUE(Entry() != upper);
}

TEST(AddressItemTest, SearchMatchesFieldsOneToElevenWithCaseCounting) {
  struct Case {
    const char16_t* search;
    BOOL matches;
  };
  __TAG_AI__ item = Entry();
  item.m_sCompanyReading = u"northwind";
  item.m_sCompany = u"NORTHWIND";
  item.m_sMailBccMemberIds = u"77";
  // Search is case-sensitive over fields 1 to 11: "NORTH" hits the company, "North" hits nothing,
  // the ID "0012" is skipped, "77" is found in the Bcc list, and empty text matches.
  constexpr Case kCases[] = {
      {u"", TRUE},         {u"north", TRUE},   {u"NORTH", TRUE},   {u"North", FALSE},
      {u"0012", FALSE},    {u"77", TRUE},      {u"さとう", TRUE},  {u"sato@example.com", TRUE},
      {u"SATO@", FALSE},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.search));
    EXPECT_EQ(MatchAddressItem(item, c.search), c.matches);
  }
  // The ID alone holding the text is no match.
  __TAG_AI__ id_only;
  id_only.m_sId = u"north";
  EXPECT_FALSE(MatchAddressItem(id_only, u"north"));
}

TEST(AddressItemTest, AddItemAppendsAtTheTailWithEmptyGroupFields) {
  CAIList list;
  EXPECT_EQ(list.AddItem(kTypedItemId, u"", u"", u"", u"", u"0311112222", u""), 1);
  EXPECT_EQ(list.AddItem(u"0012", u"Northwind KK", u"のーすうぃんど", u"Sato", u"さとう", u"0312345678",
                         u"sato@example.com"),
            2);
  __TAG_AI__ group = Group();
  list.AddTail(group);
  ASSERT_EQ(list.GetCount(), 3);
  POSITION pos = list.GetHeadPosition();
  EXPECT_EQ(list.GetNext(pos).m_sId, u"********");
  const __TAG_AI__& second = list.GetNext(pos);
  // AddItem's seven arguments fill the ID through the mail address in field order and leave the
  // group fields empty.
  EXPECT_FALSE(second != Entry());
  EXPECT_EQ(list.GetNext(pos).m_sId, u"GID");
  EXPECT_EQ(pos, nullptr);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  // RemoveAll resets the count that AddItem returns.
  EXPECT_EQ(list.AddItem(u"1", u"", u"", u"", u"", u"", u""), 1);
}

TEST(AddressItemTest, ManualEntryCountsFaxAndMailTypes) {
  dorvisk::testing::LoggedProgram program;
  struct Case {
    int type;
    int fax;
    int mail;
  };
  // Type 0 counts fax, types 1 to 3 count mail, and 4 and -1 count neither.
  constexpr Case kSteps[] = {{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {4, 1, 3}, {-1, 1, 3}, {0, 2, 3}};
  ManualEntryCounters counters;
  for (const Case& step : kSteps) {
    SCOPED_TRACE(step.type);
    counters.CountManualEntry(step.type);
    EXPECT_EQ(counters.m_nFaxManual, step.fax);
    EXPECT_EQ(counters.m_nMailManual, step.mail);
  }
  // Each call writes one log line, even for type 4, which logs the unchanged mail count.
  const auto entries = program.EntriesFrom(u"手入力");
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0], u"FAX手入力データ数=1\r\n");
  EXPECT_EQ(entries[3], u"MAIL手入力データ数=3\r\n");
  EXPECT_EQ(entries[4], u"MAIL手入力データ数=3\r\n");
  EXPECT_EQ(entries[6], u"FAX手入力データ数=2\r\n");
}

}  // namespace
