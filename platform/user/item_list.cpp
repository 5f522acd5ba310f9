// The lines of the list controls (item_list.h).
#include "item_list.h"

#include <algorithm>

#include "platform/user/control_messages.h"

namespace platform::user::internal {

static_assert(ItemList::kNone == LB_ERR && ItemList::kNone == CB_ERR);

namespace {

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

int ItemList::Compare(std::u16string_view a, std::u16string_view b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

long ItemList::Select(WPARAM index) {
  selection_ = InRange(index) ? static_cast<long>(index) : -1;
  return selection_;
}

LRESULT ItemList::Insert(WPARAM index, LPCWSTR text) {
  auto at = static_cast<INT_PTR>(index);
  if (at == -1) at = static_cast<INT_PTR>(items_.size());
  if (at < 0 || at > static_cast<INT_PTR>(items_.size())) return kNone;
  items_.insert(items_.begin() + at, Item{text ? text : u"", 0});
  if (selection_ >= at) ++selection_;
  return at;
}

LRESULT ItemList::Add(LPCWSTR text, bool sorted) {
  std::size_t at = items_.size();
  if (sorted) {
    std::u16string_view wanted(text ? text : u"");
    at = 0;
    while (at < items_.size() && Compare(items_[at].text, wanted) <= 0) ++at;
  }
  return Insert(at, text);
}

LRESULT ItemList::Delete(WPARAM index) {
  if (!InRange(index)) return kNone;
  items_.erase(items_.begin() + static_cast<long>(index));
  if (selection_ == static_cast<long>(index)) selection_ = -1;
  else if (selection_ > static_cast<long>(index)) --selection_;
  return static_cast<LRESULT>(items_.size());
}

void ItemList::Clear() {
  items_.clear();
  selection_ = -1;
}

LRESULT ItemList::TextLength(WPARAM index) const {
  return InRange(index) ? static_cast<LRESULT>(items_[index].text.size()) : kNone;
}

LRESULT ItemList::CopyText(WPARAM index, LPWSTR buffer) const {
  if (!InRange(index) || !buffer) return kNone;
  const std::u16string& text = items_[index].text;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

LRESULT ItemList::SetData(WPARAM index, LPARAM data) {
  if (!InRange(index)) return kNone;
  items_[index].data = data;
  return TRUE;
}

LRESULT ItemList::Data(WPARAM index) const { return InRange(index) ? items_[index].data : kNone; }

LRESULT ItemList::Find(WPARAM start, std::u16string_view text, bool prefix) const {
  const std::size_t count = items_.size();
  const auto after = static_cast<INT_PTR>(start);
  const std::size_t first = (after < 0 || static_cast<std::size_t>(after) >= count) ? 0 : static_cast<std::size_t>(after) + 1;
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = (first + step) % count;
    std::u16string_view line = items_[index].text;
    if (prefix ? (line.size() >= text.size() && Compare(line.substr(0, text.size()), text) == 0)
               : Compare(line, text) == 0) {
      return static_cast<LRESULT>(index);
    }
  }
  return kNone;
}

}  // namespace platform::user::internal
