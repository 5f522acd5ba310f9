// The atom table of the window core: class names and registered window
// messages share it, as they do on Windows, with numbers from 0xC000 up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

namespace platform::user::internal {

class AtomTable {
 public:
  // The atom of a name, made on first use (case ignored); each call takes a
  // reference. 0 when all numbers are taken.
  ATOM Add(std::u16string_view name);
  // Drops a reference; the atom goes with its last one.
  void Release(ATOM atom);
  // The atom of a name that has one.
  std::optional<ATOM> Find(std::u16string_view name) const;

 private:
  struct Entry {
    std::u16string name;
    int references = 0;
  };
  static constexpr ATOM kFirst = 0xC000;
  std::vector<Entry> entries_;  // entry i is atom kFirst + i; an empty name is a free slot
};

}  // namespace platform::user::internal
