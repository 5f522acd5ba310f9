// The font check of a string table: a language file whose character set no
// installed font family has would show its texts as boxes, so it is not used.
#include "lrc/lrc_reader.h"
#include "platform/user/display_fonts.h"

namespace {

// Sets the caller's found flag and stops at the first family.
int CALLBACK LrcFontEnumProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<int*>(found) = 1;
  return 0;
}

}  // namespace

bool LrcCharSetHasFont(BYTE char_set) {
  HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  // Without a display nothing can be shown at all; the check does not stand in the way.
  if (display == nullptr) return true;
  LOGFONTW wanted{};
  wanted.lfCharSet = char_set;
  int found = 0;
  EnumFontFamiliesExW(display, &wanted, LrcFontEnumProc, reinterpret_cast<LPARAM>(&found), 0);
  DeleteDC(display);
  return found != 0;
}
