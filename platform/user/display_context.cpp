// CreateDCW and DeleteDC for the display (and the one table of live device
// contexts), and the font families the display offers (EnumFontFamiliesExW).
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "device_context.h"
#include "display_font_list.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/user/display_fonts.h"

namespace platform::user::internal {

namespace {

// The live device contexts, so that a stale or foreign handle is refused
// rather than followed.
std::mutex g_contexts_lock;
std::set<HDC> g_contexts;

}  // namespace

HDC NewDeviceContext(DcKind kind) {
  HDC hdc = new (std::nothrow) HDC__{};
  if (!hdc) return nullptr;
  hdc->kind = kind;
  hdc->pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  hdc->brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  hdc->font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  if (kind == DcKind::kMemory) hdc->bitmap = StockBitmap();
  std::lock_guard<std::mutex> hold(g_contexts_lock);
  g_contexts.insert(hdc);
  return hdc;
}

bool IsDeviceContext(HDC hdc) {
  std::lock_guard<std::mutex> hold(g_contexts_lock);
  return g_contexts.count(hdc) != 0;
}

bool DeleteDeviceContext(HDC hdc) {
  {
    std::lock_guard<std::mutex> hold(g_contexts_lock);
    if (g_contexts.erase(hdc) == 0) return false;
  }
  delete hdc;
  return true;
}

namespace {

// Copies `text` into a fixed field, cut so that its terminator fits.
template <std::size_t N>
void SetField(WCHAR (&field)[N], std::u16string_view text) {
  CopyTruncated(std::span<WCHAR>(field, N), text);
}

// The two records the callback gets for one family in one character set.
struct EnumRecords {
  ENUMLOGFONTEXW logfont{};
  NEWTEXTMETRICEXW metric{};
};

void FillRecords(const DisplayFontFamily& family, BYTE char_set, const FontCharSet* row, EnumRecords& records) {
  records = EnumRecords{};
  LOGFONTW& lf = records.logfont.elfLogFont;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = char_set;
  SetField(lf.lfFaceName, family.name);
  SetField(records.logfont.elfFullName, family.name);
  SetField(records.logfont.elfStyle, u"Regular");
  records.metric.ntmTm.tmWeight = FW_NORMAL;
  records.metric.ntmTm.tmCharSet = char_set;
  if (row) {
    SetField(records.logfont.elfScript, row->script);
    records.metric.ntmFontSig.fsCsb[0] = DWORD{1} << row->code_page_bit;
  }
}

}  // namespace
}  // namespace platform::user::internal

using namespace platform::user::internal;

extern "C" HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm) {
  const bool display = pwszDriver && platform::EqualsIgnoreAsciiCase(platform::WideView(pwszDriver), u"DISPLAY") &&
                       !pwszDevice && !pszPort && !pdm;
  if (!display || !DisplayAvailable()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HDC hdc = NewDeviceContext(DcKind::kDisplay);
  if (!hdc) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return hdc;
}

extern "C" BOOL WINAPI DeleteDC(HDC hdc) {
  if (!DeleteDeviceContext(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

extern "C" int WINAPI EnumFontFamiliesExW(HDC hdc, LOGFONTW* lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam,
                                          DWORD dwFlags) {
  if (!IsDeviceContext(hdc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (!lpLogfont || !lpProc || dwFlags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BYTE wanted = lpLogfont->lfCharSet;
  const std::u16string_view face(lpLogfont->lfFaceName,
                                 std::find(std::begin(lpLogfont->lfFaceName), std::end(lpLogfont->lfFaceName), 0) -
                                     std::begin(lpLogfont->lfFaceName));

  // The list is taken whole before the first call, so the callback may
  // enumerate again or change the fonts a test put in.
  const std::vector<DisplayFontFamily> families = ListDisplayFontFamilies();
  auto records = std::make_unique<EnumRecords>();
  int last = 1;
  for (const DisplayFontFamily& family : families) {
    // The face name is compared as the records carry it, cut to its field.
    const std::u16string_view name(family.name);
    const std::u16string_view carried = name.substr(0, platform::FitWidePrefix(name, LF_FACESIZE - 1));
    if (!face.empty() && !platform::EqualsIgnoreCase(face, carried)) continue;
    const DWORD font_type = family.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    auto report = [&](BYTE char_set, const FontCharSet* row) {
      FillRecords(family, char_set, row, *records);
      last = lpProc(&records->logfont.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&records->metric), font_type,
                    lParam);
      return last != 0;
    };
    if (wanted == DEFAULT_CHARSET) {
      if (family.char_sets.empty() && !report(DEFAULT_CHARSET, nullptr)) return last;
      for (const FontCharSet* row : family.char_sets) {
        if (!report(row->char_set, row)) return last;
      }
      continue;
    }
    for (const FontCharSet* row : family.char_sets) {
      if (row->char_set == wanted && !report(wanted, row)) return last;
    }
  }
  return last;
}
