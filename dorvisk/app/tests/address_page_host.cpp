/*
 * Builds a test stand for the address-book page: a top-level frame, a child view holding a tab
 * control with the page dialog in it, the destination lists beside it and a disabled Send button.
 * When asked, a Japanese string file is written before the program's UI strings load. The frame's
 * procedure posts a quit message once kMsgAddressIdle reaches it, so a test's message loop ends
 * when a fetch finishes. The other helpers feed the page, read lists back as text, and build or
 * copy entries.
 */
#include "address_page_host.h"

#include <gtest/gtest.h>

#include "classlib/win_app.h"
#include "dorvisk/destination_lists.h"
#include "dorvisk/device_worker.h"
#include "platform/kernel/module.h"
#include "platform/user/window_class.h"

namespace dorvisk::testing {
namespace {

// The frame ends the test's message loop when the fetch is over, as the
// worker's last message reaches it.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kMsgAddressIdle) {
    PostQuitMessage(0);
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterHostClass() {
  // Registered once per process; later hosts reuse the class, and a failed registration stays in
  // the static, so every later host reports it too.
  static const bool registered = [] {
    WNDCLASSW record{};
    record.lpfnWndProc = FrameProc;
    record.lpszClassName = u"AddressPageHost";
    return RegisterClassW(&record) != 0;
  }();
  EXPECT_TRUE(registered);
}

// The kind of column that shows `field` (address_list.h).
int KindOfField(int field) {
  // Scans the column kinds for the one showing the field; -1 when none does, and AddColumn then
  // receives -1 as is.
  for (int kind = 0; kind < CAt::kColumns; ++kind) {
    if (FieldOfColumnKind(kind) == field) return kind;
  }
  return -1;
}

}  // namespace

AddressPageHost::AddressPageHost(bool japanese) : module_(folder_.path() / "drivers") {
  // The class library then finds resources such as the IDD_ADDRESS_BOOK template in the test
  // program's own module.
  AfxGetModuleState()->m_hCurrentResourceHandle = GetModuleHandleW(nullptr);
  if (japanese) {
    lrc_test::FileSpec file = lrc_test::GoodFile();
    // Caddow.lrc must be written under drivers before LoadUIStrings runs for its four records to
    // be read.
    file.sections[1].records = {{.id = 2000, .text = u"JAPANESE"}, {.id = 2111, .text = u"Other"},
                                {.id = 2112, .text = u"Result"}, {.id = 2113, .text = u"Group"}};
    lrc_test::WriteLrcFile(folder_.path() / "drivers" / "Caddow.lrc", lrc_test::BuildLrc(file));
  }
  app_.m_hInstance = module_.module();
  app_.LoadUIStrings();
  RegisterHostClass();
  frame_ = CreateWindowExW(0, u"AddressPageHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 960, 720, nullptr, nullptr,
                           nullptr, nullptr);
  EXPECT_TRUE(view_.SubclassWindow(CreateWindowExW(0, u"AddressPageHost", u"", WS_CHILD | WS_VISIBLE, 0, 0, 950, 700,
                                                   frame_, nullptr, nullptr, nullptr)));
  EXPECT_TRUE(pages_.SubclassWindow(CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE, 4, 3, 560, 600,
                                                    view_.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr)));
  EXPECT_TRUE(page_.Create(IDD_ADDRESS_BOOK, &pages_));
  // The view shows the page of its selected tab.
  page_.ShowWindow(SW_SHOW);
  ::ShowWindow(frame_, SW_SHOW);
  for (int type = 0; type < kDestinationListCount; ++type) {
    auto* list = new CAt;
    // Each list sits 130 pixels below the previous one and is 105 high: type 0 spans y 60 to 165,
    // type 1 y 190 to 295.
    RECT place{588, 60 + 130 * type, 931, 165 + 130 * type};
    EXPECT_TRUE(list->Create(LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_VISIBLE, place, &view_,
                             static_cast<UINT>(IDC_FIRST_DESTINATION_LIST + type)));
    for (int column = 0; column < CAt::kColumns; ++column) {
      // The table gives each column's field, but AddColumn takes a kind, so the field is mapped
      // back through FieldOfColumnKind.
      const int field = kListColumnFields[static_cast<std::size_t>(type)][static_cast<std::size_t>(column)];
      list->AddColumn(u"", column == 6 ? 143 : 100, KindOfField(field));
    }
    lists_[static_cast<std::size_t>(type)] = list;
  }
  CreateWindowExW(0, WC_BUTTONW, u"Send", WS_CHILD | WS_VISIBLE | WS_DISABLED, 600, 680, 80, 20, view_.m_hWnd,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_SEND)), nullptr, nullptr);
}

AddressPageHost::~AddressPageHost() {
  // The child windows go with the frame, and since each list deletes itself with its window, so do
  // the list objects.
  if (frame_) ::DestroyWindow(frame_);
}

void AddressPageHost::DeliverAddressBooks(WPARAM wparam) {
  // Busy comes before idle, and both calls are sent, so the page has handled both when this
  // returns.
  page_.SendMessage(kMsgAddressBusy);
  page_.SendMessage(kMsgAddressIdle, wparam, 0);
}

std::vector<std::u16string> AddressPageHost::Names(const CAt& list) const {
  std::vector<std::u16string> names;
  for (int row = 0; row < list.GetItemCount(); ++row) names.emplace_back(list.GetItemText(row, 4).GetString());
  return names;
}

std::vector<std::u16string> AddressPageHost::DestinationNames(int type) {
  std::vector<std::u16string> names;
  CAt& list = destinations(type);
  // Reads the stored record rather than a column, so it works whatever column order the list type
  // has.
  for (int row = 0; row < list.GetItemCount(); ++row) names.emplace_back(list.GetItemRecord(row).m_sName.GetString());
  return names;
}

std::vector<std::u16string> AddressPageHost::TabNames(int tab) const {
  const CAt* list = page_.TabList(tab);
  EXPECT_NE(list, nullptr) << "tab " << tab;
  // A missing tab fails the check and gives an empty vector instead of dereferencing null.
  return list ? Names(*list) : std::vector<std::u16string>();
}

__TAG_AI__ Person(const char16_t* name, const char16_t* name_reading, const char16_t* fax, const char16_t* mail,
                  const char16_t* company, const char16_t* company_reading) {
  __TAG_AI__ item;
  item.m_sId = u"11";
  item.m_sName = name;
  item.m_sNameReading = name_reading;
  item.m_sFaxNumber = fax;
  item.m_sMailAddress = mail;
  item.m_sCompany = company;
  item.m_sCompanyReading = company_reading;
  return item;
}

__TAG_AI__ Group(const char16_t* name) {
  __TAG_AI__ item;
  // kGroupItemId marks a group entry; its name doubles as the group name, with members 1 and 2.
  item.m_sId = kGroupItemId;
  item.m_sName = name;
  item.m_sGroupName = name;
  item.m_sFaxMemberIds = u"1,2";
  return item;
}

void Append(CAIList& list, __TAG_AI__ item) { list.AddTail(item); }

void Copy(const CAIList& from, CAIList& to) {
  // Clearing first makes this replace rather than append; GetNext moves at to null after the tail.
  to.RemoveAll();
  for (POSITION at = from.GetHeadPosition(); at != nullptr;) {
    __TAG_AI__ item = from.GetNext(at);
    to.AddTail(item);
  }
}

}  // namespace dorvisk::testing
