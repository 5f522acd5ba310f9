#include "address_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/win_app.h"
#include "fax_number_edit.h"
#include "platform/kernel/module.h"
#include "platform/user/clipboard.h"
#include "platform/user/dialog_user.h"
#include "platform/user/image_lists.h"
#include "platform/user/window.h"
#include "platform/user/window_class.h"
#include "temp_machine_root.h"

namespace dorvisk {
namespace {

using platform::user::UserClickColumn;
using platform::user::UserType;

// A window to hold the controls, bound to an object of the class library so
// that notifications are reflected to the controls as on a dialog.
class ControlHost {
 public:
  ControlHost() {
    static const bool registered = [] {
      WNDCLASSW record{};
      record.lpfnWndProc = DefWindowProcW;
      record.lpszClassName = u"AddressListHost";
      return RegisterClassW(&record) != 0;
    }();
    EXPECT_TRUE(registered);
    root_.WriteMachineIni("CountryCode=81\n");
    // The test program carries the program's resources; a program's start
    // makes them the class library's (AfxWinMain).
    AfxGetModuleState()->m_hCurrentResourceHandle = GetModuleHandleW(nullptr);
    HWND made = CreateWindowExW(0, u"AddressListHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 700, 400, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_TRUE(window_.SubclassWindow(made));
  }
  ~ControlHost() {
    if (window_.m_hWnd) ::DestroyWindow(window_.m_hWnd);
  }
  CWnd& window() { return window_; }

 private:
  platform::testing::TempMachineRoot root_;
  CWnd window_;
};

// The address-book page's columns: ID, the two readings, company, name, fax
// number, e-mail address, then the group fields.
struct ColumnSpec {
  const char16_t* title;
  int width;
  int kind;
};
constexpr ColumnSpec kPageColumns[] = {
    {u"ID", 0, 4},       {u"Company Name Kana", 0, 5}, {u"Name Kana", 0, 6}, {u"Company", 100, 0},
    {u"Name", 100, 1},   {u"Fax", 100, 2},             {u"Mail", 100, 3},     {u"", 0, 7},
    {u"", 0, 8},         {u"", 0, 9},                  {u"", 0, 10},          {u"", 0, 11},
};

CAt* MakeList(CWnd& host, const ColumnSpec (&columns)[12]) {
  auto* list = new CAt;
  RECT place{10, 10, 610, 310};
  EXPECT_TRUE(list->Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER, place, &host, 5001));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(list->AddColumn(columns[i].title, columns[i].width, columns[i].kind), i);
  return list;
}

__TAG_AI__ Entry(const char16_t* company, const char16_t* name, const char16_t* name_reading = u"") {
  __TAG_AI__ item;
  item.m_sId = u"7";
  item.m_sCompany = company;
  item.m_sName = name;
  item.m_sNameReading = name_reading;
  return item;
}

void AddTo(CAIList& list, __TAG_AI__ item) { list.AddTail(item); }

std::vector<std::u16string> Column(const CAt& list, int column) {
  std::vector<std::u16string> texts;
  for (int row = 0; row < list.GetItemCount(); ++row) texts.emplace_back(list.GetItemText(row, column).GetString());
  return texts;
}

// The header's format and image of one column.
HDITEMW HeaderItem(CAt& list, int column) {
  HDITEMW item{};
  item.mask = HDI_FORMAT | HDI_IMAGE;
  EXPECT_TRUE(list.GetHeaderCtrl()->GetItem(column, &item));
  return item;
}

bool HasArrow(CAt& list, int column, int image) {
  HDITEMW item = HeaderItem(list, column);
  const int arrow = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  return (item.fmt & arrow) == arrow && item.iImage == image;
}

bool HasNoArrow(CAt& list, int column) { return (HeaderItem(list, column).fmt & (HDF_IMAGE | HDF_BITMAP_ON_RIGHT)) == 0; }

TEST(AddressList, HeaderClicksSortAndTurnTheArrow) {
  ControlHost host;
  CAt* list = MakeList(host.window(), kPageColumns);
  CAIList entries;
  // Katakana ka lies above hiragana sa in code points; the syllabary puts
  // it between a and sa.
  AddTo(entries, Entry(u"\u3055\u304F\u3089", u"Sato"));  // sakura
  AddTo(entries, Entry(u"\u3042\u304A\u3070", u"Abe"));   // aoba
  AddTo(entries, Entry(u"\u30AB\u30EF\u30A4", u"Kato"));  // kawai
  ASSERT_TRUE(list->SetItemList(entries));
  list->SetSortColumn(4);
  list->SortItems();
  EXPECT_EQ(Column(*list, 4), (std::vector<std::u16string>{u"Abe", u"Kato", u"Sato"}));
  EXPECT_TRUE(HasArrow(*list, 4, kSortAscending));
  EXPECT_EQ(list->GetHeaderCtrl()->GetImageList(), list->SortArrows().GetSafeHandle());

  const std::vector<std::u16string> ascending = {u"\u3042\u304A\u3070", u"\u30AB\u30EF\u30A4", u"\u3055\u304F\u3089"};
  const std::vector<std::u16string> descending(ascending.rbegin(), ascending.rend());
  struct Click {
    std::vector<std::u16string> order;
    int arrow;
  };
  const Click clicks[] = {{ascending, kSortAscending}, {descending, kSortDescending}, {ascending, kSortAscending}};
  for (const Click& click : clicks) {
    UserClickColumn(list->m_hWnd, 3);
    EXPECT_EQ(list->GetSortColumn(), 3);
    EXPECT_EQ(Column(*list, 3), click.order);
    EXPECT_TRUE(HasArrow(*list, 3, click.arrow));
    // The arrow left the name column at the first click.
    EXPECT_TRUE(HasNoArrow(*list, 4));
  }
  // Back to the name column: it kept its direction; a click on the column
  // already sorted reverses it at once.
  UserClickColumn(list->m_hWnd, 4);
  EXPECT_EQ(Column(*list, 4), (std::vector<std::u16string>{u"Abe", u"Kato", u"Sato"}));
  UserClickColumn(list->m_hWnd, 4);
  EXPECT_EQ(Column(*list, 4), (std::vector<std::u16string>{u"Sato", u"Kato", u"Abe"}));
  EXPECT_TRUE(HasArrow(*list, 4, kSortDescending));
  EXPECT_TRUE(HasNoArrow(*list, 3));

  // Resetting sets the column back to ascending and marks none.
  list->SetSortColumn(-1);
  EXPECT_EQ(list->GetSortColumn(), -1);
  EXPECT_EQ(list->GetSortDirection(4), kSortAscending);
  EXPECT_TRUE(HasNoArrow(*list, 4));
}

TEST(AddressList, SortingIgnoresCaseOnly) {
  ControlHost host;
  CAt* list = MakeList(host.window(), kPageColumns);
  CAIList entries;
  AddTo(entries, Entry(u"", u"b"));
  AddTo(entries, Entry(u"", u"ABC"));
  AddTo(entries, Entry(u"", u"abc"));
  AddTo(entries, Entry(u"", u"\uFF41\uFF42\uFF43"));  // full-width abc: not the same text
  ASSERT_TRUE(list->SetItemList(entries));
  // Equal texts keep their order either way; full-width stays apart.
  list->SetSortColumn(4);
  list->SortItems();
  EXPECT_EQ(Column(*list, 4), (std::vector<std::u16string>{u"ABC", u"abc", u"\uFF41\uFF42\uFF43", u"b"}));
  list->SetSortColumn(4);
  list->SortItems();
  EXPECT_EQ(Column(*list, 4), (std::vector<std::u16string>{u"b", u"\uFF41\uFF42\uFF43", u"ABC", u"abc"}));
}

// Sort columns 0 and 1 compare the column five places right: in a list
// whose columns follow the kinds, the company and name readings.
TEST(AddressList, FirstTwoColumnsSortByTheirReadings) {
  constexpr ColumnSpec kByKind[] = {
      {u"Company", 100, 0}, {u"Name", 100, 1}, {u"Fax", 100, 2}, {u"Mail", 100, 3}, {u"ID", 0, 4},
      {u"CK", 0, 5},        {u"NK", 0, 6},     {u"", 0, 7},      {u"", 0, 8},      {u"", 0, 9},
      {u"", 0, 10},         {u"", 0, 11},
  };
  ControlHost host;
  CAt* list = MakeList(host.window(), kByKind);
  CAIList entries;
  // Kanji names whose code points run against their readings' order.
  AddTo(entries, Entry(u"", u"\u4E00\u90CE", u"\u3084\u307E\u3060"));  // yamada
  AddTo(entries, Entry(u"", u"\u9F8D", u"\u3042\u3079"));              // abe
  AddTo(entries, Entry(u"", u"\u5C71", u"\u306A\u304B"));              // naka
  ASSERT_TRUE(list->SetItemList(entries));
  list->SetSortColumn(1);
  list->SortItems();
  EXPECT_EQ(Column(*list, 6), (std::vector<std::u16string>{u"\u3042\u3079", u"\u306A\u304B", u"\u3084\u307E\u3060"}));
}

TEST(AddressList, RowsGiveBackTheRecordsWritten) {
  // The send view's FAX list: the fields in another order than the page's.
  constexpr ColumnSpec kFaxList[] = {
      {u"ID", 0, 4},   {u"CK", 0, 5},   {u"NK", 0, 6},   {u"Mail", 0, 3}, {u"Company", 100, 0}, {u"Name", 100, 1},
      {u"Fax", 143, 2}, {u"G", 0, 7},    {u"F", 0, 8},    {u"T", 0, 9},    {u"C", 0, 10},        {u"B", 0, 11},
  };
  ControlHost host;
  CAt* list = MakeList(host.window(), kFaxList);
  CAIList empty;
  EXPECT_FALSE(list->SetItemList(empty));
  EXPECT_EQ(list->GetItemCount(), 0);

  CAIList entries;
  __TAG_AI__ full;
  for (int field = 0; field < __TAG_AI__::kFieldCount; ++field) full.Field(field).Format(u"field %d", field);
  entries.AddTail(full);
  entries.AddItem(kTypedItemId, u"Acme", u"acme", u"Ann", u"ann", u"03-1234", u"ann@example.com");
  ASSERT_TRUE(list->SetItemList(entries));
  ASSERT_TRUE(list->SetItemList(entries));  // appends; the rows before stay
  ASSERT_EQ(list->GetItemCount(), 4);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const __TAG_AI__& written = row % 2 == 0 ? full : entries.GetTail();
    const __TAG_AI__ read = list->GetItemRecord(row);
    for (int field = 0; field < __TAG_AI__::kFieldCount; ++field) {
      EXPECT_EQ(read.Field(field), written.Field(field)) << "field " << field;
    }
  }
  EXPECT_EQ(list->ReplaceItemId(1, u"42"), CString(kTypedItemId));
  EXPECT_EQ(list->GetItemRecord(1).m_sId, CString(u"42"));
}

TEST(AddressList, ListWithoutAnIdColumnReplacesNothing) {
  ControlHost host;
  auto* list = new CAt;
  RECT place{0, 0, 300, 200};
  ASSERT_TRUE(list->Create(LVS_REPORT, place, &host.window(), 4001));
  ASSERT_EQ(list->AddColumn(u"Name", 100, 1), 0);
  CAIList entries;
  AddTo(entries, Entry(u"Acme", u"Ann"));
  ASSERT_TRUE(list->SetItemList(entries));
  EXPECT_EQ(list->ReplaceItemId(0, u"42"), CString());
  EXPECT_EQ(list->GetItemText(0, 0), CString(u"Ann"));
  // Only the name came back: no other column shows a field.
  EXPECT_EQ(list->GetItemRecord(0).m_sName, CString(u"Ann"));
  EXPECT_TRUE(list->GetItemRecord(0).m_sCompany.IsEmpty());
  EXPECT_NE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT, 0u);
}

// The arrows come from bitmap 201: the upward one narrow at the top, the
// downward one narrow at the bottom, both on a transparent background.
TEST(AddressList, SortArrowsPointUpAndDown) {
  ControlHost host;
  CAt* list = MakeList(host.window(), kPageColumns);
  HIMAGELIST arrows = list->SortArrows().GetSafeHandle();
  ASSERT_EQ(ImageList_GetImageCount(arrows), 2);
  auto opaque_rows = [&](int image) {
    std::optional<platform::user::ImagePixels> pixels = platform::user::DescribeImageListImage(arrows, image);
    EXPECT_TRUE(pixels.has_value());
    std::vector<int> widths;
    if (!pixels) return widths;
    EXPECT_EQ(pixels->width, kSortArrowSize);
    EXPECT_EQ(pixels->height, kSortArrowSize);
    EXPECT_EQ(pixels->argb[0] >> 24, 0u);  // the white corner is transparent
    for (int y = 0; y < pixels->height; ++y) {
      int opaque = 0;
      for (int x = 0; x < pixels->width; ++x) opaque += (pixels->argb[static_cast<std::size_t>(y * 16 + x)] >> 24) != 0;
      if (opaque) widths.push_back(opaque);
    }
    return widths;
  };
  std::vector<int> up = opaque_rows(kSortAscending);
  std::vector<int> down = opaque_rows(kSortDescending);
  ASSERT_GE(up.size(), 3u);
  ASSERT_GE(down.size(), 3u);
  EXPECT_LT(up.front(), up.back());
  EXPECT_GT(down.front(), down.back());
}

TEST(AddressList, ListDeletesItselfWithItsWindow) {
  static bool deleted = false;
  struct Observed : CAt {
    ~Observed() override { deleted = true; }
  };
  ControlHost host;
  auto* list = new Observed;
  RECT place{0, 0, 300, 200};
  ASSERT_TRUE(list->Create(LVS_REPORT, place, &host.window(), 4001));
  deleted = false;
  host.window().DestroyWindow();
  EXPECT_TRUE(deleted);
}

// A list made from its class record alone is a working list of its own kind.
TEST(AddressList, IsMadeFromItsClassRecord) {
  CObject* made = RUNTIME_CLASS(CAt)->CreateObject();
  ASSERT_NE(made, nullptr);
  auto* list = DYNAMIC_DOWNCAST(CAt, made);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->IsKindOf(RUNTIME_CLASS(CListCtrl)));
  ControlHost host;
  RECT place{0, 0, 300, 200};
  ASSERT_TRUE(list->Create(LVS_REPORT, place, &host.window(), 4001));
  EXPECT_EQ(list->AddColumn(u"Name", 100, 1), 0);
  host.window().DestroyWindow();  // the list deletes itself with its window
}

// What the fax-number field keeps of what the user types.
TEST(FaxNumberEdit, TakesOnlyDialCharactersWhileTyping) {
  struct Case {
    const char* what;
    std::u16string typed;
    std::u16string kept;
  };
  const Case cases[] = {
      {"digits and dial signs", u"03-1234#*!/", u"03-1234#*!/"},
      {"dial letters", u"/p/T/x", u"/p/T/x"},
      {"a full stop is typed", u"1.2", u"1.2"},
      {"small a and plus dropped", u"a+1", u"1"},
      {"letters that dial nothing", u"ABCeghz", u""},
      {"full-width digits and slash dropped", u"\uFF10\uFF11\uFF0F\uFF30", u""},
      {"kana dropped", u"\u3042", u""},
      {"backspace edits", u"12\b3", u"13"},
      // Ctrl+V pastes what the clipboard holds, full-width and all: adding
      // the destination checks the whole number.
      {"Ctrl+V pastes any text", u"1\x16", u"1+\uFF18\uFF11a"},
  };
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5 * sizeof(char16_t));
  auto* units = static_cast<char16_t*>(GlobalLock(block));
  std::u16string pasted = u"+\uFF18\uFF11a";
  std::copy(pasted.begin(), pasted.end(), units);
  units[pasted.size()] = 0;
  GlobalUnlock(block);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlHost host;
    CAdrEdit edit;
    HWND made = CreateWindowExW(0, WC_EDITW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, host.window().m_hWnd,
                                reinterpret_cast<HMENU>(1030), nullptr, nullptr);
    ASSERT_TRUE(edit.SubclassWindow(made));
    UserType(made, c.typed);
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(std::u16string(text.GetString()), c.kept);
  }
}

}  // namespace
}  // namespace dorvisk
