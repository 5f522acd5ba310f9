// The "SysListView32" class in report view: columns, rows and their states
// (control_messages.h).
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_state.h"
#include "list_view_state.h"
#include "platform/user/control_messages.h"
#include "platform/user/message_queue.h"
#include "platform/user/window.h"
#include "platform/user/window_focus.h"

namespace platform::user::internal {

namespace {

// The header's height and a row's height in pixels, of the 8-point dialog
// font; a click finds its row or column by them.
constexpr LONG kHeaderHeight = 18;
constexpr LONG kRowHeight = 17;

bool InRange(const ListViewState& state, long index) {
  return index >= 0 && index < static_cast<long>(state.rows.size());
}

LRESULT Notify(HWND hwnd, NMLISTVIEW& note, UINT code) {
  note.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  HWND parent = GetParent(hwnd);
  return parent ? SendMessageW(parent, WM_NOTIFY, note.hdr.idFrom, reinterpret_cast<LPARAM>(&note)) : 0;
}

// Changes the masked state bits of one row, as Win32 does: LVN_ITEMCHANGING
// (TRUE refuses), the change, LVN_ITEMCHANGED; nothing when nothing changes.
void ChangeState(HWND hwnd, long index, UINT state_bits, UINT mask) {
  ListViewState* state = ControlState<ListViewState>(hwnd);
  if (!state || !InRange(*state, index)) return;
  Row& row = state->rows[static_cast<std::size_t>(index)];
  const UINT old_state = row.state;
  const UINT new_state = (old_state & ~mask) | (state_bits & mask);
  if (new_state == old_state) return;
  NMLISTVIEW note{};
  note.iItem = static_cast<int>(index);
  note.uNewState = new_state;
  note.uOldState = old_state;
  note.uChanged = LVIF_STATE;
  note.lParam = row.param;
  if (Notify(hwnd, note, LVN_ITEMCHANGING)) return;
  state = ControlState<ListViewState>(hwnd);
  if (!state || !InRange(*state, index)) return;
  state->rows[static_cast<std::size_t>(index)].state = new_state;
  Notify(hwnd, note, LVN_ITEMCHANGED);
}

// LVM_SETITEMSTATE's index -1: every row.
void ChangeStates(HWND hwnd, long index, UINT state_bits, UINT mask) {
  ListViewState* state = ControlState<ListViewState>(hwnd);
  if (!state) return;
  if (index != -1) {
    ChangeState(hwnd, index, state_bits, mask);
    return;
  }
  const long count = static_cast<long>(state->rows.size());
  for (long i = 0; i < count; ++i) ChangeState(hwnd, i, state_bits, mask);
}

std::u16string& TextOf(Row& row, int column) {
  if (row.texts.size() <= static_cast<std::size_t>(column)) row.texts.resize(static_cast<std::size_t>(column) + 1);
  return row.texts[static_cast<std::size_t>(column)];
}

void SetFields(Row& row, const LVITEMW& item) {
  if (item.iSubItem < 0) return;
  if (item.mask & LVIF_TEXT) TextOf(row, item.iSubItem) = item.pszText ? item.pszText : u"";
  if (item.iSubItem != 0) return;
  if (item.mask & LVIF_IMAGE) row.image = item.iImage;
  if (item.mask & LVIF_PARAM) row.param = item.lParam;
}

LRESULT NextItem(const ListViewState& state, long start, UINT flags) {
  const UINT wanted = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
  for (long i = start + 1; i < static_cast<long>(state.rows.size()); ++i) {
    if ((state.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) return i;
  }
  return -1;
}

void UserClick(HWND hwnd, int x, int y) {
  ListViewState* state = ControlState<ListViewState>(hwnd);
  SetFocus(hwnd);
  if (!state) return;
  if (y < kHeaderHeight) {
    int left = 0;
    for (std::size_t column = 0; column < state->columns.size(); ++column) {
      left += state->columns[column].width;
      if (x < left) {
        NMLISTVIEW note{};
        note.iItem = -1;
        note.iSubItem = static_cast<int>(column);
        Notify(hwnd, note, LVN_COLUMNCLICK);
        return;
      }
    }
    return;
  }
  const long row = (y - kHeaderHeight) / kRowHeight;
  if (!InRange(*state, row)) return;
  // The clicked row alone is selected, and it has the focus.
  const long count = static_cast<long>(state->rows.size());
  for (long i = 0; i < count; ++i) {
    if (i != row) ChangeState(hwnd, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  ChangeState(hwnd, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, ListViewState& state) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case LVM_INSERTCOLUMNW: {
      if (!lparam) return -1;
      const auto& column = *reinterpret_cast<const LVCOLUMNW*>(lparam);
      const std::size_t at = std::min<std::size_t>(wparam, state.columns.size());
      Column made;
      if (column.mask & LVCF_TEXT) made.text = column.pszText ? column.pszText : u"";
      if (column.mask & LVCF_WIDTH) made.width = column.cx;
      if (column.mask & LVCF_FMT) made.format = column.fmt;
      // The header item shows the column's title, aligned as the column.
      made.header_format = HDF_STRING | (made.format & (HDF_RIGHT | HDF_CENTER));
      state.columns.insert(state.columns.begin() + static_cast<long>(at), made);
      return static_cast<LRESULT>(at);
    }
    case LVM_GETCOLUMNW: {
      if (!lparam || wparam >= state.columns.size()) return FALSE;
      auto& asked = *reinterpret_cast<LVCOLUMNW*>(lparam);
      const Column& column = state.columns[wparam];
      if (asked.mask & LVCF_TEXT) CopyColumnText(column.text, asked.pszText, asked.cchTextMax);
      if (asked.mask & LVCF_WIDTH) asked.cx = column.width;
      if (asked.mask & LVCF_FMT) asked.fmt = column.format;
      if (asked.mask & LVCF_SUBITEM) asked.iSubItem = static_cast<int>(wparam);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      return wparam < state.columns.size() ? state.columns[wparam].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wparam >= state.columns.size()) return FALSE;
      state.columns[wparam].width = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lparam))));
      return TRUE;
    case LVM_INSERTITEMW: {
      if (!lparam) return -1;
      const auto& item = *reinterpret_cast<const LVITEMW*>(lparam);
      if (item.iSubItem != 0) return -1;
      const std::size_t at = std::min<std::size_t>(static_cast<std::size_t>(std::max(item.iItem, 0)), state.rows.size());
      Row row;
      SetFields(row, item);
      state.rows.insert(state.rows.begin() + static_cast<long>(at), row);
      if ((item.mask & LVIF_STATE) && (item.state & item.stateMask)) {
        ChangeState(hwnd, static_cast<long>(at), item.state, item.stateMask);
      }
      return static_cast<LRESULT>(at);
    }
    case LVM_SETITEMW: {
      if (!lparam) return FALSE;
      const auto& item = *reinterpret_cast<const LVITEMW*>(lparam);
      if (!InRange(state, item.iItem)) return FALSE;
      SetFields(state.rows[static_cast<std::size_t>(item.iItem)], item);
      if (item.mask & LVIF_STATE) ChangeState(hwnd, item.iItem, item.state, item.stateMask);
      return TRUE;
    }
    case LVM_GETITEMW: {
      if (!lparam) return FALSE;
      auto& item = *reinterpret_cast<LVITEMW*>(lparam);
      if (!InRange(state, item.iItem) || item.iSubItem < 0) return FALSE;
      Row& row = state.rows[static_cast<std::size_t>(item.iItem)];
      if (item.mask & LVIF_TEXT) CopyColumnText(TextOf(row, item.iSubItem), item.pszText, item.cchTextMax);
      if (item.mask & LVIF_IMAGE) item.iImage = row.image;
      if (item.mask & LVIF_PARAM) item.lParam = row.param;
      if (item.mask & LVIF_STATE) item.state = row.state & item.stateMask;
      return TRUE;
    }
    case LVM_SETITEMTEXTW: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lparam);
      const auto index = static_cast<long>(static_cast<INT_PTR>(wparam));
      if (!item || !InRange(state, index) || item->iSubItem < 0) return FALSE;
      TextOf(state.rows[static_cast<std::size_t>(index)], item->iSubItem) = item->pszText ? item->pszText : u"";
      return TRUE;
    }
    case LVM_GETITEMTEXTW: {
      auto* item = reinterpret_cast<LVITEMW*>(lparam);
      const auto index = static_cast<long>(static_cast<INT_PTR>(wparam));
      if (!item || !InRange(state, index) || item->iSubItem < 0) return 0;
      const std::u16string& text = TextOf(state.rows[static_cast<std::size_t>(index)], item->iSubItem);
      CopyColumnText(text, item->pszText, item->cchTextMax);
      return item->cchTextMax > 0 ? static_cast<LRESULT>(std::min<std::size_t>(text.size(),
                                                                             static_cast<std::size_t>(item->cchTextMax - 1)))
                                  : 0;
    }
    case LVM_SETITEMSTATE: {
      const auto* item = reinterpret_cast<const LVITEMW*>(lparam);
      if (!item) return FALSE;
      ChangeStates(hwnd, static_cast<long>(static_cast<INT_PTR>(wparam)), item->state, item->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE: {
      const auto index = static_cast<long>(static_cast<INT_PTR>(wparam));
      return InRange(state, index) ? static_cast<LRESULT>(state.rows[static_cast<std::size_t>(index)].state &
                                                          static_cast<UINT>(lparam))
                                    : 0;
    }
    case LVM_GETNEXTITEM:
      return NextItem(state, static_cast<long>(static_cast<INT_PTR>(wparam)), static_cast<UINT>(lparam));
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(state.rows.begin(), state.rows.end(),
                           [](const Row& row) { return (row.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(state.rows.size());
    case LVM_DELETEITEM: {
      const auto index = static_cast<long>(static_cast<INT_PTR>(wparam));
      if (!InRange(state, index)) return FALSE;
      NMLISTVIEW note{};
      note.iItem = static_cast<int>(index);
      note.lParam = state.rows[static_cast<std::size_t>(index)].param;
      Notify(hwnd, note, LVN_DELETEITEM);
      // The notification may have destroyed the control.
      ListViewState* after = ControlState<ListViewState>(hwnd);
      if (!after || !InRange(*after, index)) return FALSE;
      after->rows.erase(after->rows.begin() + index);
      return TRUE;
    }
    case LVM_DELETEALLITEMS:
      for (ListViewState* left = &state; left && !left->rows.empty(); left = ControlState<ListViewState>(hwnd)) {
        ListViewProc(hwnd, LVM_DELETEITEM, 0, 0);
      }
      return TRUE;
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lparam);
      if (!compare) return FALSE;
      // The rows are sorted as a copy, so a comparison that calls back
      // into the control finds it as it was.
      std::vector<Row> rows = state.rows;
      const LPARAM sort = static_cast<LPARAM>(wparam);
      std::stable_sort(rows.begin(), rows.end(),
                       [&](const Row& a, const Row& b) { return compare(a.param, b.param, sort) < 0; });
      ListViewState* after = ControlState<ListViewState>(hwnd);
      if (!after) return FALSE;
      after->rows = std::move(rows);
      return TRUE;
    }
    case LVM_SORTITEMSEX: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lparam);
      if (!compare) return FALSE;
      // The comparison reads the rows by index, so the rows stay in place
      // until every comparison is made.
      std::vector<std::size_t> order(state.rows.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      const LPARAM sort = static_cast<LPARAM>(wparam);
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return compare(static_cast<LPARAM>(a), static_cast<LPARAM>(b), sort) < 0;
      });
      ListViewState* after = ControlState<ListViewState>(hwnd);
      if (!after || after->rows.size() != order.size()) return FALSE;
      std::vector<Row> rows;
      rows.reserve(order.size());
      for (std::size_t index : order) rows.push_back(std::move(after->rows[index]));
      after->rows = std::move(rows);
      return TRUE;
    }
    case LVM_GETHEADER:
      if (!state.header) {
        auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
        state.header = CreateWindowExW(0, WC_HEADERW, u"", WS_CHILD, 0, 0, 0, 0, hwnd, nullptr, instance, nullptr);
      }
      return reinterpret_cast<LRESULT>(state.header);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return state.extended_style;
    case LVM_SETIMAGELIST: {
      if (wparam >= 4) return 0;
      HANDLE previous = state.image_lists[wparam];
      state.image_lists[wparam] = reinterpret_cast<HANDLE>(lparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      const DWORD previous = state.extended_style;
      const DWORD mask = wparam ? static_cast<DWORD>(wparam) : 0xFFFFFFFFu;
      state.extended_style = (previous & ~mask) | (static_cast<DWORD>(lparam) & mask);
      return previous;
    }
    case WM_LBUTTONDOWN:
      UserClick(hwnd, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

void CopyColumnText(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return;
  const std::size_t copied = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.begin(), copied, buffer);
  buffer[copied] = 0;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ListViewState>(hwnd, message, wparam, lparam, HandleMessage);
}

}  // namespace platform::user::internal
