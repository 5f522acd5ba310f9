// User text inside PJL lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace brimlet {

// Text that goes into a quoted PJL value (document name, user name): control
// characters become blanks, so a value stays on its line, and a double quote
// becomes a single one, so it cannot end the value early.
std::u16string PjlQuotedValue(std::u16string_view text);

// Text that goes into an unquoted PJL value (subject, comment): control
// characters become blanks, so the value stays on its line.
std::u16string PjlLineValue(std::u16string_view text);

// The text of a fixed-size field of a record: up to its first terminator, and
// never past the field when the writer left none.
template <std::size_t N>
std::u16string_view FieldText(const WCHAR (&field)[N]) {
  std::u16string_view all(field, N);
  return all.substr(0, all.find(u'\0'));
}

}  // namespace brimlet
