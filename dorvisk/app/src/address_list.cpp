/*
 * Implements CAt, a report list whose columns each carry a kind that FieldOfColumnKind maps to a
 * record field. AddColumn records the kinds, SetItemList writes one row per record from them, and
 * GetItemRecord reads a row back the same way. Sorting keeps one current column and a direction
 * for each column. SetSortColumn moves the header arrow and toggles or resets directions, then
 * SortItems orders the rows through CompareItems. Header clicks reach OnLvnColumnclick by
 * reflection, and the object deletes itself when its window goes.
 */
#include "address_list.h"

#include "platform/base/locale.h"
#include "platform/base/wide_string.h"

namespace dorvisk {
namespace {

// Indexed by column kind, giving the record field each kind shows.
constexpr int kFieldOfKind[CAt::kColumns] = {1, 3, 5, 6, 0, 2, 4, 7, 8, 9, 10, 11};
// White is the arrows' background.
constexpr COLORREF kArrowMask = 0x00FFFFFF;

}  // namespace

// Kinds outside the table give -1, which SetItemList shows as empty text and GetItemRecord never
// matches.
int FieldOfColumnKind(int kind) { return kind >= 0 && kind < CAt::kColumns ? kFieldOfKind[kind] : -1; }

}  // namespace dorvisk

using dorvisk::FieldOfColumnKind;

IMPLEMENT_DYNCREATE(CAt, CListCtrl)

BEGIN_MESSAGE_MAP(CAt, CListCtrl)
  ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnLvnColumnclick)
END_MESSAGE_MAP()

CAt::CAt() {
  // Two square sort-arrow images of kSortArrowSize. A failed bitmap load leaves the image list
  // empty, and headers then show no arrow.
  m_ImageList.Create(dorvisk::kSortArrowSize, dorvisk::kSortArrowSize, ILC_COLOR4 | ILC_MASK, 2, 2);
  CBitmap arrows;
  if (arrows.LoadBitmap(dorvisk::IDB_SORT_ARROWS)) m_ImageList.Add(&arrows, dorvisk::kArrowMask);
  arrows.DeleteObject();
}

CAt::~CAt() = default;

int CAt::AddColumn(LPCWSTR title, int width, int kind) {
  // Set on each call, so any list with a column selects whole rows.
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CHeaderCtrl* header = GetHeaderCtrl();
  // Columns are appended at the header's count, so the n-th call makes column n-1.
  const int at = header ? header->GetItemCount() : 0;
  const int index = InsertColumn(at, title, LVCFMT_LEFT, width);
  // A column past kColumns is inserted but keeps no kind or direction.
  if (index >= 0 && index < kColumns) {
    m_Columns[static_cast<std::size_t>(index)].kind = kind;
    m_Columns[static_cast<std::size_t>(index)].descending = dorvisk::kSortAscending;
  }
  return index;
}

BOOL CAt::SetItemList(CAIList& list) {
  // An empty list returns FALSE and leaves the rows as they were.
  if (list.IsEmpty()) return FALSE;
  for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
    const __TAG_AI__& record = list.GetNext(at);
    auto text_of = [&](const ColumnInfo& column) {
      const int field = FieldOfColumnKind(column.kind);
      return field < 0 ? CString() : record.Field(field);
    };
    // Rows are appended after existing ones. The first failed insert or text stops with FALSE,
    // keeping the rows already added.
    const int row = InsertItem(GetItemCount(), text_of(m_Columns[0]));
    if (row < 0) return FALSE;
    for (int column = 1; column < kColumns; ++column) {
      const ColumnInfo& info = m_Columns[static_cast<std::size_t>(column)];
      if (info.kind < 0) continue;  // no such column
      if (!SetItemText(row, column, text_of(info))) return FALSE;
    }
  }
  return TRUE;
}

// Each field takes the text of the first column whose kind maps to it. Fields with no such column
// stay as a default record has them.
__TAG_AI__ CAt::GetItemRecord(int row) const {
  __TAG_AI__ record;
  for (int field = 0; field < __TAG_AI__::kFieldCount; ++field) {
    for (int column = 0; column < kColumns; ++column) {
      if (FieldOfColumnKind(m_Columns[static_cast<std::size_t>(column)].kind) != field) continue;
      record.Field(field) = GetItemText(row, column);
      break;
    }
  }
  return record;
}

// Replaces the text in the first column of kind kIdKind and returns what that column held. Without
// such a column nothing changes and an empty string comes back.
CString CAt::ReplaceItemId(int row, LPCWSTR text) {
  constexpr int kIdKind = 4;
  for (int column = 0; column < kColumns; ++column) {
    if (m_Columns[static_cast<std::size_t>(column)].kind != kIdKind) continue;
    CString previous = GetItemText(row, column);
    SetItemText(row, column, text);
    return previous;
  }
  return CString();
}

int CAt::GetSortDirection(int column) const {
  // Outside the table the direction reads as ascending.
  return column >= 0 && column < kColumns ? m_Columns[static_cast<std::size_t>(column)].descending
                                          : dorvisk::kSortAscending;
}

int CAt::SetSortColumn(int index) {
  // A header click names an existing column; anything else outside the
  // table would index past it.
  if (index < -1 || index >= kColumns) return 1;
  const int current = m_nSortColumn;
  if (current != -1) {
    int& direction = m_Columns[static_cast<std::size_t>(current)].descending;
    // Setting the current column again toggles its direction; index -1 resets it to ascending
    // instead.
    if (index == current) direction = direction == dorvisk::kSortAscending ? dorvisk::kSortDescending : dorvisk::kSortAscending;
    if (index == -1) direction = dorvisk::kSortAscending;
  }
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header) {
    header->SetImageList(&m_ImageList);
    // The previous column loses its arrow. The new column gets the image chosen by its direction
    // value.
    if (index != current && current != -1) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      header->GetItem(current, &item);
      item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
      header->SetItem(current, &item);
    }
    if (index != -1) {
      HDITEMW item{};
      item.mask = HDI_FORMAT | HDI_IMAGE;
      item.fmt = HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
      item.iImage = m_Columns[static_cast<std::size_t>(index)].descending;
      header->SetItem(index, &item);
    }
  }
  m_nSortColumn = index;
  // Returns 1 for every call, rejected indexes included.
  return 1;
}

void CAt::SortItems() {
  if (GetItemCount() == 0) return;
  // The callback is static, so the list passes itself as lParamSort; SortItemsEx hands the
  // callback row indexes.
  SortItemsEx(&CAt::CompareItems, reinterpret_cast<DWORD_PTR>(this));
}

int CALLBACK CAt::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  const auto* list = reinterpret_cast<const CAt*>(lParamSort);
  const int sort = list->m_nSortColumn;
  if (sort == -1) return 0;
  // Sorting on column 0 or 1 compares the text of column 5 or 6 instead.
  const int column = sort == 0 || sort == 1 ? sort + 5 : sort;
  CString first = list->GetItemText(static_cast<int>(lParam1), column);
  CString second = list->GetItemText(static_cast<int>(lParam2), column);
  // Swapping the operands reverses the order for a descending column.
  if (list->m_Columns[static_cast<std::size_t>(sort)].descending == dorvisk::kSortDescending) std::swap(first, second);
  const int order = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, first, -1, second, -1);
  // CompareStringW gives 1, 2 or 3 for less, equal or greater, and 0 on failure. Subtracting
  // CSTR_EQUAL turns these into -1, 0 and 1, and a failure counts as equal.
  return order == 0 ? 0 : order - CSTR_EQUAL;
}

void CAt::OnLvnColumnclick(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* note = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
  // Clicking the sorted column again flips its direction; another column sorts by its own kept
  // direction.
  SetSortColumn(note->iSubItem);
  SortItems();
  *pResult = 0;
}

// The list frees itself once its window is gone, which is why CAddrDlg never deletes its tab
// lists.
void CAt::PostNcDestroy() { delete this; }
