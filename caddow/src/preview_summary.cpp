// The summary panel: the main settings, one line each, and their value texts.
#include <string>

#include "platform/base/format.h"
#include "platform/user/resource.h"
#include "preview_content.h"
#include "preview_panels.h"
#include "ui_text.h"

namespace caddow {
namespace {

constexpr UINT kSummaryHeading = 13051;
constexpr UINT kSummaryLineBitmap = 30267;
constexpr UINT kSuccessDialogItem = 13077;
constexpr UINT kSummaryItems[] = {13052, 13053, 13054, 13070, 13064, 13065, 13066, 13077};
constexpr int kFirstLineY = 30;
constexpr int kTextOffsetY = 3;

// The short paper names of the summary, by own paper code.
constexpr UINT kShortPaperNames[][2] = {
    {0, 15106},  {1, 15107},  {2, 15108},  {3, 15101},  {4, 15103},  {5, 15116},  {6, 15105},
    {7, 15115},  {8, 15109},  {9, 15110},  {10, 15113}, {11, 15104}, {12, 15102}, {13, 15112},
    {14, 15111}, {15, 15117}, {17, 15114}, {18, 15119}, {19, 15120}, {20, 15121}, {21, 15122},
    {22, 15123}, {23, 15124}, {24, 15125}, {25, 15126},
};

bool ShortPaperName(LONG own_code, std::u16string& out) {
  for (const auto& row : kShortPaperNames) {
    if (static_cast<LONG>(row[0]) == own_code) {
      out = GetUIText(row[1]);
      return true;
    }
  }
  return false;
}

std::u16string OnOff(LONG value) { return GetUIText(value == 1 ? 11007 : 11008); }
std::u16string OnOffAny(LONG value) { return GetUIText(value != 0 ? 11007 : 11008); }

std::u16string Number(LONG value) { return platform::FormatWide(u"%d", value); }

}  // namespace

BOOL SummaryValueText(const DRVSETTINGS& settings, UINT item_id, std::u16string& out) {
  const DRVBLOCKS& b = settings.Blocks;
  switch (item_id) {
    case 13052: return ShortPaperName(b.DocumentSize, out);
    case 13053: return ShortPaperName(b.PaperSize == -1 ? b.DocumentSize : b.PaperSize, out);
    case 13054: out = platform::FormatWide(u"%d %%", b.Zoom / 10); return TRUE;
    case 13070: out = GetUIText(b.Resolution == 2 ? 11902 : b.Resolution == 3 ? 11903 : 11900); return TRUE;
    case 13064: out = GetUIText(b.SimpleMode ? 12102 : 12103); return TRUE;
    case 13065: {
      const UINT ids[] = {12105, 12106, 12107, 12109, 12110};
      out = GetUIText(b.JobType >= 0 && b.JobType <= 4 && b.JobType != 2 ? ids[b.JobType] : 12107);
      return TRUE;
    }
    case 13066: out = OnOff(b.SubmitDocList); return TRUE;
    case 13077: out = OnOff(b.SuccessDialog); return TRUE;
    // The items of the printer-feature pages.
    case 13055: out = OnOffAny(b.Sort); return TRUE;
    case 13056: out = OnOffAny(b.ShiftOutput); return TRUE;
    case 13057: out = Number(b.Nup == 1 ? 2 : b.Nup == 3 ? 4 : b.Nup == 5 ? 8 : 1); return TRUE;
    case 13058: out = OnOffAny(b.Duplex); return TRUE;
    case 13059: out = GetUIText(b.Orientation == 2 ? 11107 : 11106); return TRUE;
    case 13062: out = OnOffAny(b.Staple); return TRUE;
    case 13063: out = OnOffAny(b.Punch); return TRUE;
    case 13067: out = OnOffAny(b.RotateSort); return TRUE;
    case 13068: out = Number(b.Copies); return TRUE;
    case 13069: out = OnOffAny(b.TonerSave); return TRUE;
    case 13071: out = b.Density > 0 ? platform::FormatWide(u"+%d", b.Density) : Number(b.Density); return TRUE;
    case 13072: out = OnOffAny(b.UserInfo.SecurePrint); return TRUE;
    case 13073: out = GetUIText(13073); return TRUE;
    case 13076: out = OnOffAny(b.CoverSheet); return TRUE;
  }
  // Paper source and output tray have no texts of their own on these pages.
  return FALSE;
}

void PaintSummary(HWND page, HDC dc, SIZE size, const DRVSETTINGS& settings, std::optional<DWORD> optional_function,
                  HMODULE module) {
  DrawPanelText(page, dc, kSummaryHeading, RECT{0, 15, size.cx, 30}, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  HBITMAP line = LoadBitmapW(module, MAKEINTRESOURCEW(kSummaryLineBitmap));
  BITMAP measure{};
  if (line != nullptr) {
    GetObjectW(line, sizeof measure, &measure);
    DeleteObject(line);
  }
  // Without the bitmap the lines keep a height of their own, so the texts stay.
  const int width = line != nullptr ? measure.bmWidth : 132;
  const int height = line != nullptr ? measure.bmHeight : 16;
  const int centre = size.cx / 2;
  int y = kFirstLineY;
  for (UINT item : kSummaryItems) {
    if (item == kSuccessDialogItem && !(optional_function && (*optional_function & 1))) continue;
    std::u16string value;
    if (!SummaryValueText(settings, item, value)) continue;
    DrawTransparentBitmap(dc, module, kSummaryLineBitmap, centre - width / 2 + 1, y);
    const int text_y = y + kTextOffsetY;
    DrawPanelText(page, dc, item, RECT{centre - width / 2 + 4, text_y, centre - 2, text_y + height},
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    DrawPanelText(page, dc, value, RECT{centre + 5, text_y, centre + width / 2 + 1, text_y + height},
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    y += height - 1;
  }
}

}  // namespace caddow
