// The display's device context and the fonts installed on the machine.
//
// The system asks one question of the display: is a font family with a given
// character set installed? (A language file whose texts no installed font can
// show is not used.) It asks it as Windows code does: CreateDCW for
// "DISPLAY", EnumFontFamiliesExW with the character set and an empty face
// name, DeleteDC. Nothing is ever drawn on this context.
//
// The installed fonts are fontconfig's. A family has a character set when
// fontconfig lists a font of that family that covers it, by this table:
//
//   code  character set   fontconfig          script name
//   0     ANSI            language "en"       Western
//   128   SHIFTJIS        language "ja"       Japanese
//   129   HANGUL          language "ko"       Hangul
//   134   GB2312          language "zh-cn"    CHINESE_GB2312
//   136   CHINESEBIG5     language "zh-tw"    CHINESE_BIG5
//   161   GREEK           language "el"       Greek
//   162   TURKISH         language "tr"       Turkish
//   177   HEBREW          language "he"       Hebrew
//   178   ARABIC          language "ar"       Arabic
//   186   BALTIC          language "lt"       Baltic
//   204   RUSSIAN         language "ru"       Cyrillic
//   222   THAI            language "th"       Thai
//   238   EASTEUROPE      language "pl"       Central European
//   2     SYMBOL          a symbol font       Symbol
//   1     DEFAULT         every family, in each of its character sets
//
// A language counts when the font's language set holds it exactly (fontconfig
// derives that set from the characters the font covers); a symbol font is one
// fontconfig marks "symbol" (its character map is the symbol encoding). Any
// other code finds no family, as it finds none on a machine without such
// fonts. Under DEFAULT a family that covers none of the table's character
// sets is still enumerated once, with lfCharSet DEFAULT_CHARSET.
//
// Tests replace fontconfig's list (SetDisplayFontsForTesting), so that what
// they find does not depend on the machine's fonts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/gdi/ddi_types.h"
#include "platform/spooler/devmode.h"

// A device context. The graphics engine names the same kind.
struct HDC__;
using HDC = HDC__*;

// Character sets (LOGFONTW::lfCharSet). SHIFTJIS_CHARSET is the engine's
// (platform/gdi/ddi_types.h).
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SYMBOL_CHARSET = 2;
inline constexpr BYTE HANGUL_CHARSET = 129;
inline constexpr BYTE GB2312_CHARSET = 134;
inline constexpr BYTE CHINESEBIG5_CHARSET = 136;
inline constexpr BYTE GREEK_CHARSET = 161;
inline constexpr BYTE TURKISH_CHARSET = 162;
inline constexpr BYTE HEBREW_CHARSET = 177;
inline constexpr BYTE ARABIC_CHARSET = 178;
inline constexpr BYTE BALTIC_CHARSET = 186;
inline constexpr BYTE RUSSIAN_CHARSET = 204;
inline constexpr BYTE THAI_CHARSET = 222;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;

// The FontType argument of the enumeration callback.
inline constexpr DWORD RASTER_FONTTYPE = 0x0001;
inline constexpr DWORD DEVICE_FONTTYPE = 0x0002;
inline constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

inline constexpr std::size_t LF_FULLFACESIZE = 64;

struct TEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
NORVANE_RECORD_SIZE(TEXTMETRICW, 60);
NORVANE_RECORD_OFFSET(TEXTMETRICW, tmFirstChar, 44);
NORVANE_RECORD_OFFSET(TEXTMETRICW, tmItalic, 52);
NORVANE_RECORD_OFFSET(TEXTMETRICW, tmCharSet, 56);

struct NEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
NORVANE_RECORD_SIZE(NEWTEXTMETRICW, 76);
NORVANE_RECORD_OFFSET(NEWTEXTMETRICW, tmCharSet, 56);
NORVANE_RECORD_OFFSET(NEWTEXTMETRICW, ntmFlags, 60);
NORVANE_RECORD_OFFSET(NEWTEXTMETRICW, ntmAvgWidth, 72);

// The Unicode ranges and code pages a font covers: fsCsb[0] bit 0 is code
// page 1252 (ANSI), bit 17 code page 932 (SHIFTJIS), and so on.
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};
NORVANE_RECORD_SIZE(FONTSIGNATURE, 24);
NORVANE_RECORD_OFFSET(FONTSIGNATURE, fsCsb, 16);

struct NEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
};
NORVANE_RECORD_SIZE(NEWTEXTMETRICEXW, 100);
NORVANE_RECORD_OFFSET(NEWTEXTMETRICEXW, ntmFontSig, 76);

struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};
NORVANE_RECORD_SIZE(ENUMLOGFONTEXW, 348);
NORVANE_RECORD_OFFSET(ENUMLOGFONTEXW, elfFullName, 92);
NORVANE_RECORD_OFFSET(ENUMLOGFONTEXW, elfStyle, 220);
NORVANE_RECORD_OFFSET(ENUMLOGFONTEXW, elfScript, 284);

// The callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW behind the two
// pointers; a result of 0 stops the enumeration.
using FONTENUMPROCW = int(CALLBACK*)(const LOGFONTW* lpelfe, const TEXTMETRICW* lpntme, DWORD FontType,
                                      LPARAM lParam);

extern "C" {

// CreateDCW makes a context for the display: pwszDriver "DISPLAY" (any case)
// with no device, port or DEVMODE. Any other driver gives NULL with
// ERROR_INVALID_PARAMETER (printers are the print journal's, not this
// library's); so does a machine without a display (tests only).
HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);

// DeleteDC frees a context of CreateDCW; FALSE with ERROR_INVALID_HANDLE for
// anything else.
BOOL WINAPI DeleteDC(HDC hdc);

// EnumFontFamiliesExW calls lpProc once for each installed family with
// lpLogfont->lfCharSet (with DEFAULT_CHARSET: once for each character set of
// each family), in the order of the family names, until lpProc returns 0.
// A non-empty lfFaceName limits it to that family (compared without regard
// to case). The records given to lpProc carry the family's name (lfFaceName,
// cut to 31 characters, and elfFullName), the style "Regular", the character
// set (lfCharSet, tmCharSet and its fsCsb bit), the script name of the table
// above, FW_NORMAL and TRUETYPE_FONTTYPE for scalable fonts (else
// RASTER_FONTTYPE); their other fields are 0. lParam is passed through and
// dwFlags must be 0. The result is the last value lpProc returned, 1 when it
// was never called; 0 with ERROR_INVALID_HANDLE for a context that is not
// the display's and ERROR_INVALID_PARAMETER for a null record or callback or
// non-zero flags.
int WINAPI EnumFontFamiliesExW(HDC hdc, LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD dwFlags);

}  // extern "C"

namespace platform::testing {

// One font file as the font list describes it: its family, the languages its
// characters cover (fontconfig's language tags) and whether it is a symbol
// font.
struct InstalledFontForTesting {
  std::u16string family;
  std::vector<std::string> languages;
  bool symbol = false;
  bool scalable = true;
};

struct DisplayFontsForTesting {
  // False: CreateDCW("DISPLAY") fails, as it would without a display.
  bool display_available = true;
  std::vector<InstalledFontForTesting> fonts;
};

// Puts `fonts` in place of fontconfig's list for the whole process;
// nullopt puts fontconfig back.
void SetDisplayFontsForTesting(std::optional<DisplayFontsForTesting> fonts);

}  // namespace platform::testing
