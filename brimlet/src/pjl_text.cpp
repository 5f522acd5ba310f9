#include "pjl_text.h"

namespace brimlet {

std::u16string PjlLineValue(std::u16string_view text) {
  std::u16string value(text);
  for (char16_t& c : value) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029) c = u' ';
  }
  return value;
}

std::u16string PjlQuotedValue(std::u16string_view text) {
  std::u16string value = PjlLineValue(text);
  for (char16_t& c : value) {
    if (c == u'"') c = u'\'';
  }
  return value;
}

}  // namespace brimlet
