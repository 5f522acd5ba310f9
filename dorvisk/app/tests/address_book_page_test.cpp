// The address-book page headless: the distribution over the index tabs in
// both language modes, the search, the radio buttons, the group tab, the
// worker's messages, and adding and deleting destinations as the user does.
#include "address_book_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "address_page_host.h"
#include "dorvisk/device_worker.h"
#include "lrc_test_fonts.h"
#include "platform/user/dialog_user.h"
#include "platform/user/message_box.h"
#include "platform/user/window_focus.h"
#include "temp_machine_root.h"

namespace dorvisk::testing {
namespace {

using platform::user::UserClick;
using platform::user::UserSelectTab;
using platform::user::UserType;
using Names = std::vector<std::u16string>;

class AddressPage : public lrc_test::WithTestFonts {
 protected:
  void SetUp() override {
    WithTestFonts::SetUp();
    root_.WriteMachineIni("CountryCode=81\n");
  }

  platform::testing::TempMachineRoot root_;
};

// Japanese mode: ten row tabs, "other" (10), search result (11), group (12).
void JapaneseBook(CAIList& book) {
  Append(book, Person(u"Katou", u"\u304B\u3068\u3046"));   // hiragana ka
  Append(book, Person(u"Kato", u"\uFF76\uFF84\uFF73"));    // half-width ka
  Append(book, Person(u"Gamou", u"\u30AC\u30E2\u30A6"));   // katakana ga
  Append(book, Person(u"Ryuu", u"\uFF98\uFF6D\uFF73"));    // half-width ri
  Append(book, Person(u"Abe", u"abe"));                     // Latin letters: no row
  Append(book, Person(u"Vi", u"\u30F4\u30A3"));             // vu belongs to no row
  Append(book, Group(u"Everyone"));
}

TEST_F(AddressPage, JapaneseReadingsFallIntoTheirKanaRows) {
  struct Case {
    const char* what;
    BOOL groups;
    int tab_count;
    int other_tab;
    Names group_tab;
  };
  const Case cases[] = {
      {"with the device's groups", TRUE, 13, 10, {u"Everyone"}},
      {"without groups the group is not shown", FALSE, 12, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddressPageHost host(true);
    JapaneseBook(host.app().m_AddrList[0]);
    host.app().m_bGroupList = c.groups;
    host.DeliverAddressBooks(1);
    ASSERT_EQ(host.page().TabCount(), c.tab_count);
    EXPECT_EQ(host.TabNames(0), Names{});
    EXPECT_EQ(host.TabNames(1), (Names{u"Gamou", u"Kato", u"Katou"}));
    EXPECT_EQ(host.TabNames(8), Names{u"Ryuu"});
    EXPECT_EQ(host.TabNames(c.other_tab), (Names{u"Abe", u"Vi"}));
    if (c.groups) {
      EXPECT_EQ(host.TabNames(12), c.group_tab);
    }
    // The page shows tab 0's list and no longer the progress bar.
    EXPECT_TRUE(IsWindowVisible(host.page().TabList(0)->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(host.page().TabList(1)->m_hWnd));
    EXPECT_FALSE(IsWindowVisible(host.item(kAddressProgressId)));
  }
}

TEST_F(AddressPage, EnglishModeHasEightLetterGroupsThenOtherSearchAndGroup) {
  AddressPageHost host(false);
  CAIList book;
  Append(book, Person(u"Quinn", u"quinn"));
  Append(book, Person(u"Queen", u"\uFF31ueen"));  // full-width Q
  Append(book, Person(u"Seven", u"7even"));
  Append(book, Person(u"Kana", u"\u304B\u306A"));
  Append(book, Group(u"Team"));
  Copy(book, host.app().m_AddrList[0]);
  host.app().m_bGroupList = TRUE;
  host.DeliverAddressBooks(1);
  ASSERT_EQ(host.page().TabCount(), 11);
  EXPECT_EQ(host.TabNames(5), (Names{u"Queen", u"Quinn"}));
  EXPECT_EQ(host.TabNames(8), (Names{u"Kana", u"Seven"}));
  EXPECT_EQ(host.TabNames(10), Names{u"Team"});
  // The search result lands in tab 9.
  UserClick(host.item(IDC_SEARCH));
  EXPECT_EQ(host.page().m_nCurTab, 9);
  EXPECT_EQ(host.TabNames(9), (Names{u"Kana", u"Queen", u"Quinn", u"Seven"}));
}

TEST_F(AddressPage, CompanyNameSortsIntoTheCompanyReadingsTabsByCompany) {
  AddressPageHost host(true);
  CAIList book;
  Append(book, Person(u"Abe", u"\u3042\u3079", u"1", u"", u"Sato Corp", u"\u3055\u3068\u3046"));
  Append(book, Person(u"Ito", u"\u3044\u3068\u3046", u"2", u"", u"Sakura Inc", u"\u3055\u304F\u3089"));
  Copy(book, host.app().m_AddrList[0]);
  host.DeliverAddressBooks(1);
  EXPECT_EQ(host.TabNames(0), (Names{u"Abe", u"Ito"}));
  UserClick(host.item(IDC_BY_COMPANY));
  EXPECT_EQ(host.page().m_nIndexKey, 1);
  EXPECT_EQ(host.TabNames(0), Names{});
  CAt* sa_row = host.page().TabList(2);
  ASSERT_EQ(sa_row->GetItemCount(), 2);
  EXPECT_EQ(sa_row->GetSortColumn(), 3);
  EXPECT_EQ(sa_row->GetItemText(0, 3), CString(u"Sakura Inc"));
  EXPECT_EQ(sa_row->GetItemText(1, 3), CString(u"Sato Corp"));
  // The shared book by the Shared button.
  CAIList shared;
  Append(shared, Person(u"Ueda", u"\u3046\u3048\u3060", u"3", u"", u"Umi", u"\u3046\u307F"));
  Copy(shared, host.app().m_AddrList[1]);
  UserClick(host.item(IDC_SHARED));
  EXPECT_EQ(host.TabNames(0), Names{u"Ueda"});
  EXPECT_EQ(host.TabNames(2), Names{});
}

TEST_F(AddressPage, SearchStartsFromTheDistributedRecordsEachTime) {
  AddressPageHost host(true);
  CAIList book;
  Append(book, Person(u"Katou", u"\u304B\u3068\u3046", u"1", u"katou@example.com"));
  Append(book, Person(u"Abe", u"\u3042\u3079", u"2", u"abe@example.com"));
  Append(book, Person(u"Kida", u"\u304D\u3060", u"3", u"KIDA@example.com"));
  __TAG_AI__ by_id = Person(u"Sato", u"\u3055\u3068\u3046");
  by_id.m_sId = u"ka";  // the ID is not searched
  Append(book, by_id);
  Copy(book, host.app().m_AddrList[0]);
  host.DeliverAddressBooks(1);
  const int result_tab = 11;

  struct Step {
    const char16_t* search;
    Names result;
    Names ka_row;
    Names a_row;
  };
  const Step steps[] = {
      {u"ka", {u"Katou"}, {u"Katou"}, {}},  // case counts: KIDA is not found
      {u"example", {u"Abe", u"Katou", u"Kida"}, {u"Katou", u"Kida"}, {u"Abe"}},
      {u"", {u"Abe", u"Katou", u"Kida", u"Sato"}, {u"Katou", u"Kida"}, {u"Abe"}},
  };
  for (const Step& step : steps) {
    ::SetWindowTextW(host.item(IDC_SEARCH_TEXT), step.search);
    UserClick(host.item(IDC_SEARCH));
    EXPECT_EQ(host.TabNames(result_tab), step.result);
    EXPECT_EQ(host.TabNames(1), step.ka_row);
    EXPECT_EQ(host.TabNames(0), step.a_row);
    EXPECT_EQ(host.page().m_nCurTab, result_tab);
    EXPECT_TRUE(IsWindowVisible(host.page().TabList(result_tab)->m_hWnd));
  }
}

TEST_F(AddressPage, TheGroupTabShowsNamesAndTheGroupButtonInTheFaxButtonsPlace) {
  AddressPageHost host(true);
  CAIList book;
  Append(book, Person(u"Abe", u"\u3042\u3079", u"1"));
  Append(book, Group(u"Everyone"));
  Copy(book, host.app().m_AddrList[0]);
  host.app().m_bGroupList = TRUE;
  host.DeliverAddressBooks(1);
  CAt* groups = host.page().TabList(12);
  ASSERT_NE(groups, nullptr);
  RECT list{};
  groups->GetClientRect(&list);
  for (int column = 0; column < CAt::kColumns; ++column) {
    EXPECT_EQ(groups->GetColumnWidth(column) > 0, column == 4) << column;
  }
  HWND tabs = host.item(IDC_INDEX_TABS);
  UserSelectTab(tabs, 12);
  for (int id = IDC_ADD_FAX; id < IDC_ADD_FAX + 4; ++id) EXPECT_FALSE(IsWindowVisible(host.item(id))) << id;
  EXPECT_TRUE(IsWindowVisible(host.item(IDC_ADD_FAX + 4)));
  RECT fax{}, group{};
  GetWindowRect(host.item(IDC_ADD_FAX), &fax);
  GetWindowRect(host.item(IDC_ADD_FAX + 4), &group);
  EXPECT_EQ(fax.left, group.left);
  EXPECT_EQ(fax.top, group.top);
  // A group goes to the GROUP list by its name.
  groups->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  UserClick(host.item(IDC_ADD_FAX + 4));
  EXPECT_EQ(host.DestinationNames(4), Names{u"Everyone"});
  EXPECT_EQ(host.destinations(4).GetItemRecord(0).m_sId, CString(kGroupItemId));
  // Back on a row tab the four buttons return.
  UserSelectTab(tabs, 0);
  EXPECT_TRUE(IsWindowVisible(host.item(IDC_ADD_FAX)));
  EXPECT_FALSE(IsWindowVisible(host.item(IDC_ADD_FAX + 4)));
  // A second fetch appends no second group tab.
  host.DeliverAddressBooks(1);
  EXPECT_EQ(host.page().TabCount(), 13);
}

TEST_F(AddressPage, DuringTheFetchTheAddressListsAreLeftAloneAndAFailureOffersRetry) {
  AddressPageHost host(true);
  EXPECT_TRUE(IsWindowVisible(host.item(kAddressProgressId)));
  host.page().SendMessage(kMsgAddressBusy);
  EXPECT_FALSE(IsWindowEnabled(host.item(IDC_PERSONAL)));
  EXPECT_FALSE(IsWindowEnabled(host.item(IDC_SHARED)));
  // The worker fills the list meanwhile; choosing the company order does
  // not read it.
  JapaneseBook(host.app().m_AddrList[0]);
  UserClick(host.item(IDC_BY_COMPANY));
  for (int tab = 0; tab < host.page().TabCount(); ++tab) EXPECT_EQ(host.TabNames(tab), Names{}) << tab;
  host.page().SendMessage(kMsgAddressIdle, 0, 0);
  // A failed fetch leaves the tabs empty and the progress bar, and offers
  // to fetch again.
  for (int tab = 0; tab < host.page().TabCount(); ++tab) EXPECT_EQ(host.TabNames(tab), Names{}) << tab;
  EXPECT_TRUE(IsWindowVisible(host.item(kAddressProgressId)));
  EXPECT_TRUE(IsWindowVisible(host.item(IDC_RETRY)));
  EXPECT_TRUE(IsWindowEnabled(host.item(IDC_PERSONAL)));
  // A good fetch distributes by the order chosen during the fetch.
  host.DeliverAddressBooks(1);
  EXPECT_FALSE(IsWindowVisible(host.item(IDC_RETRY)));
  EXPECT_EQ(host.page().m_nIndexKey, 1);
  EXPECT_EQ(host.TabNames(10).size(), 6u);  // no company readings: all "other"
}

// ---- Adding and deleting destinations ----

// Records the message boxes and answers OK.
class Boxes final : public platform::user::MessageBoxProvider {
 public:
  std::optional<int> Show(const platform::user::MessageBoxRequest& request) override {
    texts.push_back(request.text);
    return IDOK;
  }
  std::vector<std::u16string> texts;
};

void TypeInto(AddressPageHost& host, int id, const char16_t* text) { ::SetWindowTextW(host.item(id), text); }

CString Text(AddressPageHost& host, int id) {
  CString text;
  CWnd::FromHandle(host.item(id))->GetWindowText(text);
  return text;
}

TEST_F(AddressPage, TypedEntriesAreCheckedConvertedAndMarked) {
  AddressPageHost host(true);
  CAIList book;
  Append(book, Person(u"Abe", u"\u3042\u3079", u"0311", u"abe@example.com"));
  Copy(book, host.app().m_AddrList[0]);
  host.DeliverAddressBooks(1);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(host.view(), IDC_SEND)));

  // A full-width number (pasted) enters in half-width, with name and company
  // for the cover sheet; the e-mail field is taken too and stays.
  TypeInto(host, IDC_FAX_NUMBER, u"\uFF10\uFF13\uFF0D\uFF11\uFF12\uFF0F\uFF30");
  TypeInto(host, IDC_MAIL_ADDRESS, u"x@example.com");
  TypeInto(host, IDC_NAME, u"Ann");
  TypeInto(host, IDC_COMPANY, u"Acme");
  UserClick(host.item(IDC_ADD_FAX));
  ASSERT_EQ(host.destinations(0).GetItemCount(), 1);
  __TAG_AI__ typed = host.destinations(0).GetItemRecord(0);
  EXPECT_EQ(typed.m_sId, CString(kTypedItemId));
  EXPECT_EQ(typed.m_sFaxNumber, CString(u"03-12/P"));
  EXPECT_EQ(typed.m_sMailAddress, CString(u"x@example.com"));
  EXPECT_EQ(typed.m_sName, CString(u"Ann"));
  EXPECT_EQ(typed.m_sNameReading, CString(u"Ann"));
  EXPECT_EQ(typed.m_sCompany, CString(u"Acme"));
  EXPECT_EQ(typed.m_sCompanyReading, CString(u"Acme"));
  EXPECT_TRUE(typed.m_sGroupName.IsEmpty());
  EXPECT_EQ(host.page().m_nFaxManual, 1);
  EXPECT_TRUE(Text(host, IDC_FAX_NUMBER).IsEmpty());
  EXPECT_TRUE(Text(host, IDC_NAME).IsEmpty());
  EXPECT_TRUE(Text(host, IDC_COMPANY).IsEmpty());
  EXPECT_EQ(Text(host, IDC_MAIL_ADDRESS), CString(u"x@example.com"));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(host.view(), IDC_SEND)));

  // The selected entry goes in when no number is typed.
  host.page().TabList(0)->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  UserClick(host.item(IDC_ADD_FAX));
  EXPECT_EQ(host.DestinationNames(0), (Names{u"Ann", u"Abe"}));
  EXPECT_EQ(host.page().m_nFaxManual, 1);
  EXPECT_EQ(host.page().TabList(0)->GetSelectedCount(), 0u);

  // A name longer than the field takes (set as no typing can) is refused by
  // the exchange with its message before anything is added.
  TypeInto(host, IDC_FAX_NUMBER, u"\uFF17\uFF17");
  const std::u16string long_name(31, u'n');
  TypeInto(host, IDC_NAME, long_name.c_str());
  {
    Boxes boxes;
    platform::user::ScopedMessageBoxProvider in_force(boxes);
    UserClick(host.item(IDC_ADD_FAX));
    EXPECT_EQ(boxes.texts, (std::vector<std::u16string>{u"Enter no more than 30 characters."}));
  }
  EXPECT_EQ(host.destinations(0).GetItemCount(), 2);
  EXPECT_EQ(host.page().m_nFaxManual, 1);
  TypeInto(host, IDC_NAME, u"");

  // A refused number: the focus goes to it, the text stays.
  TypeInto(host, IDC_FAX_NUMBER, u"03.1234");
  UserClick(host.item(IDC_ADD_FAX));
  EXPECT_EQ(GetFocus(), host.item(IDC_FAX_NUMBER));
  EXPECT_EQ(Text(host, IDC_FAX_NUMBER), CString(u"03.1234"));
  EXPECT_EQ(host.destinations(0).GetItemCount(), 2);

  // TO with a refused address adds the selected entry with an address;
  // one without is skipped.
  CAIList more;
  Append(more, Person(u"Aoki", u"\u3042\u304A\u304D", u"0312"));
  Append(more, Person(u"Abe", u"\u3042\u3079", u"0311", u"abe@example.com"));
  Copy(more, host.app().m_AddrList[0]);
  host.DeliverAddressBooks(1);
  host.page().TabList(0)->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  TypeInto(host, IDC_MAIL_ADDRESS, u"a..b@example.com");
  UserClick(host.item(IDC_ADD_FAX + 1));
  EXPECT_EQ(GetFocus(), host.item(IDC_MAIL_ADDRESS));
  EXPECT_EQ(host.DestinationNames(1), Names{u"Abe"});
  EXPECT_EQ(host.page().m_nMailManual, 0);
}

TEST_F(AddressPage, ThirtyTypedEntriesOfEachKindAndTheRecountAfterDeleting) {
  AddressPageHost host(true);
  host.DeliverAddressBooks(1);
  for (int i = 0; i < 31; ++i) {
    std::u16string number = u"0" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u"-" +
                            std::u16string(1, static_cast<char16_t>(u'0' + i / 10));
    TypeInto(host, IDC_FAX_NUMBER, number.c_str());
    UserClick(host.item(IDC_ADD_FAX));
  }
  EXPECT_EQ(host.destinations(0).GetItemCount(), 30);
  EXPECT_EQ(host.page().m_nFaxManual, 30);
  // The 31st stays in the field.
  EXPECT_EQ(Text(host, IDC_FAX_NUMBER), CString(u"00-3"));

  // TO, CC and BCC share one limit.
  const int mail_buttons[3] = {IDC_ADD_FAX + 1, IDC_ADD_FAX + 2, IDC_ADD_FAX + 3};
  for (int i = 0; i < 31; ++i) {
    std::u16string address = u"u" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                             std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u"@example.com";
    TypeInto(host, IDC_MAIL_ADDRESS, address.c_str());
    UserClick(host.item(mail_buttons[i % 3]));
  }
  EXPECT_EQ(host.page().m_nMailManual, 30);
  EXPECT_EQ(host.destinations(1).GetItemCount() + host.destinations(2).GetItemCount() +
                host.destinations(3).GetItemCount(),
            30);
  EXPECT_FALSE(Text(host, IDC_MAIL_ADDRESS).IsEmpty());

  // Two typed TO rows and an address-book row (which carries a device ID)
  // go; the counters count what is left.
  CAIList book_row;
  Append(book_row, Person(u"Abe", u"\u3042\u3079", u"1", u"abe@example.com"));
  host.destinations(1).SetItemList(book_row);
  CAt& to = host.destinations(1);
  const int rows = to.GetItemCount();
  to.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  to.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  to.SetItemState(rows - 1, LVIS_SELECTED, LVIS_SELECTED);
  host.destinations(0).SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
  host.page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DELETE_DESTINATION, BN_CLICKED), 0);
  EXPECT_EQ(to.GetItemCount(), rows - 3);
  EXPECT_EQ(host.page().m_nMailManual, 28);
  EXPECT_EQ(host.page().m_nFaxManual, 0);
  EXPECT_EQ(host.destinations(0).GetItemCount(), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(host.view(), IDC_SEND)));
}

}  // namespace
}  // namespace dorvisk::testing
