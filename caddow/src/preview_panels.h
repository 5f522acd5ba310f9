// The preview panels of the Paper and FAX pages: a summary of the main
// settings (1053), a picture of the finished output (1051) and a closing
// panel (1052), each drawn into an off-screen memory DC of its control's
// size and copied to the control; and the small pictures of the pages'
// other owner-drawn image controls.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "caddow/settings_records.h"
#include "platform/base/types.h"
#include "platform/user/drawing.h"

namespace caddow {

struct SheetContext;

// Every picture's transparent colour, RGB(0, 128, 128).
inline constexpr COLORREF kTransparentColor = 0x808000;
inline constexpr COLORREF kPanelFill = 0x4D1C12;
inline constexpr COLORREF kPanelInnerEdge = 0x1B1B1B;
inline constexpr COLORREF kPanelOuterEdge = 0xFFFFFF;
inline constexpr COLORREF kPanelText = 0xFFFFFF;

enum PanelEdge : UINT { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8 };
enum class PanelKind { kSummary, kFinish, kClosing };

inline constexpr int kSummaryPanel = 1053;
inline constexpr int kFinishPanel = 1051;
inline constexpr int kClosingPanel = 1052;

struct PreviewPanel {
  PanelKind kind = PanelKind::kClosing;
  int control_id = 0;
  UINT edges = 0;
  COLORREF fill = kPanelFill;
  COLORREF inner_edge = kPanelInnerEdge;
  COLORREF outer_edge = kPanelOuterEdge;
  bool dirty = true;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous_bitmap = nullptr;
  SIZE size{0, 0};
  std::optional<RECT> text_rect;  // the first text rectangle
};

struct PagePanels {
  PreviewPanel summary;
  PreviewPanel finish;
  PreviewPanel closing;
};

// PreparePanel sets the record's constants for `kind` and makes its memory
// DC with a bitmap of the control's client size (once per page).
void PreparePanel(HWND page, PreviewPanel& panel, PanelKind kind);
void FreePanel(PreviewPanel& panel);
// Marks the panel for drawing and invalidates its control without erasing.
void InvalidatePanel(HWND page, PreviewPanel& panel);
// WM_DRAWITEM of a panel: the content into the memory DC when dirty, then
// the memory DC onto the control.
void DrawPanel(HWND page, PreviewPanel& panel, const DRAWITEMSTRUCT& item, const SheetContext& context);

// PaintPanel draws a whole panel (its edges and content) of `size` into
// `dc`, as DrawPanel does into its memory DC. `page` gives the font (none:
// the stock GUI font); `optional_function` is the queue's value.
void PaintPanel(HWND page, HDC dc, SIZE size, PanelKind kind, const DRVSETTINGS& settings,
                std::optional<DWORD> optional_function, HMODULE module);

// DrawTransparentBitmap draws bitmap `bitmap_id` of `module` at (x, y),
// leaving kTransparentColor out through a monochrome mask; nothing when the
// bitmap does not load.
void DrawTransparentBitmap(HDC dc, HMODULE module, UINT bitmap_id, int x, int y);
// DrawPanelText draws at most 255 characters in white, transparently, in
// the window's font.
void DrawPanelText(HWND window, HDC dc, std::u16string_view text, RECT rect, UINT format);
void DrawPanelText(HWND window, HDC dc, UINT text_id, RECT rect, UINT format);
// The value text of a summary item; FALSE when the item has none.
BOOL SummaryValueText(const DRVSETTINGS& settings, UINT item_id, std::u16string& out);
// The shading of the flagged edges and their corners (see preview_panels.cpp).
void DrawGradientEdge(HDC dc, SIZE size, UINT edges, COLORREF background);

// ---- The pages' side ----

// Prepares the three panels of a page.
void PreparePreview(HWND page, SheetContext& context);
void FreePreview(HWND page, SheetContext& context);
// After a change: the summary (values) and the finish panel (picture).
void RedrawPreview(HWND page, SheetContext& context);
// WM_DRAWITEM of a page: its panels and image controls; false for another control.
bool DrawPreviewItem(HWND page, SheetContext& context, const DRAWITEMSTRUCT& item);
// The bitmap of an image control of the pages, or 0 for none.
UINT ImageControlBitmap(int control_id, const DRVSETTINGS& settings);

}  // namespace caddow
