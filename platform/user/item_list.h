// The lines of a list box or a combo box's list, with their data and the
// one selected line.
//
// Both controls answer their messages from one list, so both sort, search
// and move their selection alike. Indexes and results follow the controls'
// messages: -1 (LB_ERR, CB_ERR) for "no such line".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::user::internal {

class ItemList {
 public:
  static constexpr LRESULT kNone = -1;

  struct Item {
    std::u16string text;
    LPARAM data = 0;
  };

  std::size_t size() const { return items_.size(); }
  bool InRange(WPARAM index) const { return index < items_.size(); }
  const Item& at(std::size_t index) const { return items_[index]; }

  // The selected line, or -1.
  long selection() const { return selection_; }
  // Selects a line; out of range removes the selection. The selection after.
  long Select(WPARAM index);

  // LB_ADDSTRING, CB_ADDSTRING: at the end, or in order when `sorted`
  // (after the lines that compare equal). The new line's index.
  LRESULT Add(LPCWSTR text, bool sorted);
  // LB_INSERTSTRING, CB_INSERTSTRING: at `index` (-1: the end), or -1 when
  // it is beyond the end.
  LRESULT Insert(WPARAM index, LPCWSTR text);
  // The number of lines left, or -1. A deleted selected line leaves none.
  LRESULT Delete(WPARAM index);
  void Clear();

  // The text's length, or -1.
  LRESULT TextLength(WPARAM index) const;
  // Copies a line's text with its terminator into the caller's buffer, sized
  // by TextLength; its length, or -1.
  LRESULT CopyText(WPARAM index, LPWSTR buffer) const;
  LRESULT SetData(WPARAM index, LPARAM data);  // TRUE, or -1
  LRESULT Data(WPARAM index) const;            // the data, or -1

  // The first line after `start` (-1 or beyond the end: from the top),
  // wrapping round, whose text equals `text` or (`prefix`) begins with it,
  // letters compared without case; or -1.
  LRESULT Find(WPARAM start, std::u16string_view text, bool prefix) const;

  // The order of sorted lists and searches: ASCII letters fold, other
  // characters compare by value.
  static int Compare(std::u16string_view a, std::u16string_view b);

 private:
  std::vector<Item> items_;
  long selection_ = -1;
};

}  // namespace platform::user::internal
