// The atom table of class names and registered window messages.
#include "atom_table.h"

#include "platform/base/wide_string.h"

namespace platform::user::internal {

ATOM AtomTable::Add(std::u16string_view name) {
  std::size_t free_slot = entries_.size();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].name.empty()) {
      if (free_slot == entries_.size()) free_slot = i;
      continue;
    }
    if (EqualsIgnoreCase(entries_[i].name, name)) {
      ++entries_[i].references;
      return static_cast<ATOM>(kFirst + i);
    }
  }
  if (free_slot == entries_.size()) {
    if (entries_.size() >= 0x10000u - kFirst) return 0;
    entries_.emplace_back();
  }
  entries_[free_slot] = Entry{std::u16string(name), 1};
  return static_cast<ATOM>(kFirst + free_slot);
}

void AtomTable::Release(ATOM atom) {
  if (atom < kFirst || static_cast<std::size_t>(atom - kFirst) >= entries_.size()) return;
  Entry& entry = entries_[atom - kFirst];
  if (entry.name.empty() || --entry.references > 0) return;
  entry = Entry{};
}

std::optional<ATOM> AtomTable::Find(std::u16string_view name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i].name.empty() && EqualsIgnoreCase(entries_[i].name, name)) {
      return static_cast<ATOM>(kFirst + i);
    }
  }
  return std::nullopt;
}

}  // namespace platform::user::internal
