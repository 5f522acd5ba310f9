// The preview panels: their records, memory DCs, edges and drawing on the
// page (preview_panels.h). The summary's values and the finish picture are
// in preview_summary.cpp and preview_finish.cpp.
#include "preview_panels.h"

#include <algorithm>
#include <cmath>

#include "module_state.h"
#include "platform/user/message_queue.h"
#include "platform/user/resource.h"
#include "platform/user/transparent_bitmap.h"
#include "platform/user/window.h"
#include "platform/user/window_geometry.h"
#include "preview_content.h"
#include "sheet_context.h"
#include "ui_text.h"

namespace caddow {
namespace {

// The edges' shading is 10 lines deep.
constexpr int kEdgeDepth = 10;
constexpr std::size_t kPanelTextChars = 255;

struct PanelRow {
  PanelKind kind;
  int control_id;
  UINT edges;
  std::optional<RECT> text_rect;
};
constexpr PanelRow kPanels[] = {
    {PanelKind::kSummary, kSummaryPanel, kEdgeLeft | kEdgeTop | kEdgeRight, RECT{20, 15, 180, 30}},
    {PanelKind::kFinish, kFinishPanel, kEdgeLeft | kEdgeRight, RECT{20, 5, 180, 20}},
    {PanelKind::kClosing, kClosingPanel, kEdgeLeft | kEdgeRight | kEdgeBottom, std::nullopt},
};

BYTE Channel(COLORREF color, int shift) { return static_cast<BYTE>((color >> shift) & 0xFF); }

// The colour `step` lines (0 at the edge, 10 at the inner colour) into the
// shading, each channel stepped linearly and held between the two colours.
COLORREF ShadeAt(double step, COLORREF outer, COLORREF inner) {
  const double t = std::clamp(step / kEdgeDepth, 0.0, 1.0);
  COLORREF color = 0;
  for (int shift : {0, 8, 16}) {
    const double value = Channel(outer, shift) + (Channel(inner, shift) - Channel(outer, shift)) * t;
    color |= static_cast<COLORREF>(std::lround(value)) << shift;
  }
  return color;
}

void Plot(HDC dc, int x, int y, COLORREF color, COLORREF background) {
  SetPixelV(dc, x, y, color == kPanelOuterEdge ? background : color);
}

}  // namespace

void DrawGradientEdge(HDC dc, SIZE size, UINT edges, COLORREF background) {
  const int w = size.cx, h = size.cy;
  auto line_colour = [](int depth) { return ShadeAt(depth, kPanelOuterEdge, kPanelInnerEdge); };
  // The lines along each flagged edge, depth 0 at the edge itself.
  for (int depth = 0; depth < kEdgeDepth; ++depth) {
    const COLORREF color = line_colour(depth);
    if (edges & kEdgeLeft) for (int y = 0; y < h; ++y) Plot(dc, depth, y, color, background);
    if (edges & kEdgeRight) for (int y = 0; y < h; ++y) Plot(dc, w - 1 - depth, y, color, background);
    if (edges & kEdgeTop) for (int x = 0; x < w; ++x) Plot(dc, x, depth, color, background);
    if (edges & kEdgeBottom) for (int x = 0; x < w; ++x) Plot(dc, x, h - 1 - depth, color, background);
  }
  // Where two flagged edges meet, the corner shades with the distance from
  // the corner point.
  struct Corner {
    UINT edges;
    int x0, y0, dx, dy;
  };
  const Corner corners[] = {{kEdgeLeft | kEdgeTop, 0, 0, 1, 1},
                            {kEdgeRight | kEdgeTop, w - 1, 0, -1, 1},
                            {kEdgeLeft | kEdgeBottom, 0, h - 1, 1, -1},
                            {kEdgeRight | kEdgeBottom, w - 1, h - 1, -1, -1}};
  for (const Corner& corner : corners) {
    if ((edges & corner.edges) != corner.edges) continue;
    for (int i = 0; i < kEdgeDepth; ++i) {
      for (int j = 0; j < kEdgeDepth; ++j) {
        const COLORREF color = ShadeAt(std::hypot(i, j), kPanelOuterEdge, kPanelInnerEdge);
        Plot(dc, corner.x0 + corner.dx * i, corner.y0 + corner.dy * j, color, background);
      }
    }
  }
}

void DrawTransparentBitmap(HDC dc, HMODULE module, UINT bitmap_id, int x, int y) {
  platform::user::DrawTransparentBitmap(dc, module, bitmap_id, x, y, kTransparentColor);
}

void DrawPanelText(HWND window, HDC dc, std::u16string_view text, RECT rect, UINT format) {
  HGDIOBJ font = window != nullptr ? reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)) : nullptr;
  if (font == nullptr) font = GetStockObject(DEFAULT_GUI_FONT);
  HGDIOBJ old_font = SelectObject(dc, font);
  const COLORREF old_color = SetTextColor(dc, kPanelText);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const std::u16string drawn(text.substr(0, std::min(text.size(), kPanelTextChars)));
  DrawTextW(dc, drawn.c_str(), static_cast<int>(drawn.size()), &rect, format);
  SetBkMode(dc, old_mode);
  SetTextColor(dc, old_color);
  if (old_font != nullptr) SelectObject(dc, old_font);
}

void DrawPanelText(HWND window, HDC dc, UINT text_id, RECT rect, UINT format) {
  const std::u16string text = GetUIText(text_id);
  DrawPanelText(window, dc, text, rect, format);
}

void PreparePanel(HWND page, PreviewPanel& panel, PanelKind kind) {
  for (const PanelRow& row : kPanels) {
    if (row.kind != kind) continue;
    panel.kind = kind;
    panel.control_id = row.control_id;
    panel.edges = row.edges;
    panel.text_rect = row.text_rect;
  }
  panel.fill = kPanelFill;
  panel.inner_edge = kPanelInnerEdge;
  panel.outer_edge = kPanelOuterEdge;
  panel.dirty = true;
  if (panel.memory != nullptr) return;
  HWND control = GetDlgItem(page, panel.control_id);
  if (control == nullptr) return;
  RECT client{};
  GetClientRect(control, &client);
  panel.size = SIZE{client.right, client.bottom};
  if (panel.size.cx <= 0 || panel.size.cy <= 0) return;
  panel.memory = CreateCompatibleDC(nullptr);
  // A colour bitmap of its own: one made compatible with the fresh memory DC
  // would be monochrome, as its stock bitmap is.
  panel.bitmap = CreateBitmap(panel.size.cx, panel.size.cy, 1, 32, nullptr);
  if (panel.memory == nullptr || panel.bitmap == nullptr) {
    FreePanel(panel);
    return;
  }
  panel.previous_bitmap = SelectObject(panel.memory, panel.bitmap);
}

void FreePanel(PreviewPanel& panel) {
  if (panel.memory != nullptr && panel.previous_bitmap != nullptr) SelectObject(panel.memory, panel.previous_bitmap);
  if (panel.bitmap != nullptr) DeleteObject(panel.bitmap);
  if (panel.memory != nullptr) DeleteDC(panel.memory);
  panel.memory = nullptr;
  panel.bitmap = nullptr;
  panel.previous_bitmap = nullptr;
}

void InvalidatePanel(HWND page, PreviewPanel& panel) {
  panel.dirty = true;
  if (HWND control = GetDlgItem(page, panel.control_id)) InvalidateRect(control, nullptr, FALSE);
}

void PaintPanel(HWND page, HDC dc, SIZE size, PanelKind kind, const DRVSETTINGS& settings,
                std::optional<DWORD> optional_function, HMODULE module) {
  UINT edges = 0;
  for (const PanelRow& row : kPanels) {
    if (row.kind == kind) edges = row.edges;
  }
  const COLORREF background = GetPixel(dc, 0, 0);
  DrawGradientEdge(dc, size, edges, background == CLR_INVALID ? 0xF0F0F0 : background);
  // The fill, inside the shading of the flagged edges.
  const RECT fill{(edges & kEdgeLeft) ? 11 : 0, (edges & kEdgeTop) ? 11 : 0,
                  size.cx - ((edges & kEdgeRight) ? 10 : 0), size.cy - ((edges & kEdgeBottom) ? 10 : 0)};
  HBRUSH brush = CreateSolidBrush(kPanelFill);
  FillRect(dc, &fill, brush);
  DeleteObject(brush);
  switch (kind) {
    case PanelKind::kSummary:
      PaintSummary(page, dc, size, settings, optional_function, module);
      break;
    case PanelKind::kFinish:
      PaintFinish(page, dc, size, fill, settings, module);
      break;
    case PanelKind::kClosing:
      break;
  }
}

void DrawPanel(HWND page, PreviewPanel& panel, const DRAWITEMSTRUCT& item, const SheetContext& context) {
  if (panel.memory == nullptr) return;
  if (panel.dirty) {
    // The panel fades into what the control shows around it.
    BitBlt(panel.memory, 0, 0, panel.size.cx, panel.size.cy, item.hDC, 0, 0, SRCCOPY);
    PaintPanel(page, panel.memory, panel.size, panel.kind, context.settings, QueueOptionalFunction(context),
               ModuleHandle());
    panel.dirty = false;
  }
  BitBlt(item.hDC, 0, 0, panel.size.cx, panel.size.cy, panel.memory, 0, 0, SRCCOPY);
}

void PreparePreview(HWND page, SheetContext& context) {
  PagePanels& panels = context.panels[page];
  PreparePanel(page, panels.summary, PanelKind::kSummary);
  PreparePanel(page, panels.finish, PanelKind::kFinish);
  PreparePanel(page, panels.closing, PanelKind::kClosing);
}

void FreePreview(HWND page, SheetContext& context) {
  auto found = context.panels.find(page);
  if (found == context.panels.end()) return;
  FreePanel(found->second.summary);
  FreePanel(found->second.finish);
  FreePanel(found->second.closing);
  context.panels.erase(found);
}

void RedrawPreview(HWND page, SheetContext& context) {
  auto found = context.panels.find(page);
  if (found == context.panels.end()) return;
  InvalidatePanel(page, found->second.summary);
  InvalidatePanel(page, found->second.finish);
  if (HWND job_type = GetDlgItem(page, 1613)) InvalidateRect(job_type, nullptr, FALSE);
}

UINT ImageControlBitmap(int control_id, const DRVSETTINGS& settings) {
  switch (control_id) {
    case 1126: return 30252;
    case 1127: return 30265;
    case 1128: return 30253;
    case 1129: return 30286;
    case 1130: return 30287;
    case 1220: return 30259;
    case 1614: return 30280;
    case 1652: return 30283;
    case 1613:
      switch (settings.Blocks.JobType) {
        case 0:
        case 4: return 30277;
        case 1: return 30278;
        case 2: return 30279;
        case 3: return 30288;
      }
      return 0;
  }
  return 0;
}

bool DrawPreviewItem(HWND page, SheetContext& context, const DRAWITEMSTRUCT& item) {
  auto found = context.panels.find(page);
  if (found != context.panels.end()) {
    for (PreviewPanel* panel : {&found->second.summary, &found->second.finish, &found->second.closing}) {
      if (static_cast<int>(item.CtlID) == panel->control_id) {
        DrawPanel(page, *panel, item, context);
        return true;
      }
    }
  }
  const UINT bitmap = ImageControlBitmap(static_cast<int>(item.CtlID), context.settings);
  if (bitmap == 0) return false;
  DrawTransparentBitmap(item.hDC, ModuleHandle(), bitmap, 0, 0);
  return true;
}

}  // namespace caddow
