// The font families the display knows, with their character sets: the
// fontconfig list (or the tests' list in its place) grouped by family and
// mapped to Windows character sets by the table of display_fonts.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace platform::user::internal {

// One row of the character-set table.
struct FontCharSet {
  BYTE char_set;
  const char* language;  // fontconfig's language tag; null for SYMBOL
  std::u16string_view script;
  int code_page_bit;  // the bit of FONTSIGNATURE::fsCsb[0]
};

struct DisplayFontFamily {
  std::u16string name;
  std::vector<const FontCharSet*> char_sets;  // in the table's order, each once
  bool scalable = false;                      // any of its fonts is
};

// False when the display cannot be had (the tests' display without one).
bool DisplayAvailable();

// Every installed family, sorted by name (ordinal), read afresh at each call.
std::vector<DisplayFontFamily> ListDisplayFontFamilies();

}  // namespace platform::user::internal
