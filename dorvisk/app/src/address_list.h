// CAt: the list control of address-book entries. Every tab of the
// address-book page and each of the send view's five destination lists is
// one. A row holds one __TAG_AI__ spread over up to twelve columns, each
// column showing one record field (its kind), so that records go into rows
// and come back out of them; a click on a column's header sorts the rows by
// it, with an arrow in the header.
//
// Column kinds and the record fields they show:
//   0 company (1)   1 name (3)   2 fax number (5)   3 e-mail address (6)
//   4 ID (0)        5 company reading (2)            6 name reading (4)
//   7 to 11: the group name and the four member-ID lists (fields 7 to 11)
//
// The object lives on the heap and deletes itself when its window is
// destroyed; owners keep only a pointer.
#pragma once

#include <array>

#include "classlib/controls.h"
#include "classlib/cstring.h"
#include "dorvisk/address_item.h"

namespace dorvisk {

// Bitmap 201: the two 16 x 16 sort arrows side by side on white, upward
// (ascending) first.
inline constexpr UINT IDB_SORT_ARROWS = 201;
inline constexpr int kSortArrowSize = 16;
inline constexpr int kSortAscending = 0;
inline constexpr int kSortDescending = 1;

// The record field each column kind shows; -1 for a kind outside the table.
int FieldOfColumnKind(int kind);

}  // namespace dorvisk

class CAt : public CListCtrl {
  DECLARE_DYNCREATE(CAt)

 public:
  static constexpr int kColumns = __TAG_AI__::kFieldCount;

  CAt();
  ~CAt() override;

  // Appends a column after the last (at the header's item count) with full-row
  // selection switched on; on success the column shows field `kind`, sorted
  // ascending. The new index, or -1.
  int AddColumn(LPCWSTR title, int width, int kind);
  // Appends one row per record, in list order; FALSE for an empty list or
  // at the first row or text the control refuses (the rows before it stay).
  BOOL SetItemList(CAIList& list);
  // A row's record: each field from the first column that shows it, empty
  // when none does.
  __TAG_AI__ GetItemRecord(int row) const;
  // Writes `text` into the row's ID column (kind 4) and returns what was
  // there; without such a column an empty text, and nothing changes.
  CString ReplaceItemId(int row, LPCWSTR text);
  // Chooses the sort column (-1: none) and its header arrow: choosing the
  // current column again reverses its direction, choosing none sets the
  // current one back to ascending; another column keeps the direction it
  // last had. Returns 1.
  int SetSortColumn(int index);
  // Orders the rows by the sort column (see CompareItems); nothing for an
  // empty list.
  void SortItems();

  int GetSortColumn() const { return m_nSortColumn; }
  // kSortAscending or kSortDescending; ascending for a column outside 0..11.
  int GetSortDirection(int column) const;
  CImageList& SortArrows() { return m_ImageList; }

 protected:
  // LVN_COLUMNCLICK, reflected to the list: sort by the clicked column.
  void OnLvnColumnclick(NMHDR* pNMHDR, LRESULT* pResult);
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  // Two rows' order by their texts in the comparison column: the sort
  // column, or for sort column 0 or 1 the column five places right of it
  // (the readings). Texts compare as the user's locale orders them with case
  // ignored; descending swaps them. With no sort column every pair is equal.
  static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  struct ColumnInfo {
    int kind = -1;        // -1 while the column does not exist
    int descending = 0;   // kSortAscending / kSortDescending
  };

  CImageList m_ImageList;
  int m_nSortColumn = -1;
  std::array<ColumnInfo, kColumns> m_Columns{};
};
