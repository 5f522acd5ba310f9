// The controls the view draws itself (control_drawing.h).
#include "control_drawing.h"

#include <algorithm>
#include <string>

#include "widget_tree.h"

namespace platform::gtk {
namespace {

// The list view's geometry, as the model hit-tests it.
constexpr int kHeaderHeight = 18;
// Rows start below the 18-pixel header, so row i's top is 18 + 17 * i; row 2, for example, starts
// at 52.
constexpr int kRowHeight = 17;

// Lays the text out with the widget's own pango context, ellipsizes it at `width` and centres it
// vertically in `height`. For example, a 15-pixel line in a 17-pixel row starts 1 pixel down. A
// line taller than `height` is pinned to the top rather than moved up.
void DrawText(GtkWidget* widget, cairo_t* cr, const std::string& text, double x, double y, double width, double height) {
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
  pango_layout_set_width(layout, static_cast<int>(std::max(0.0, width) * PANGO_SCALE));
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  int text_height = 0;
  pango_layout_get_pixel_size(layout, nullptr, &text_height);
  cairo_move_to(cr, x, y + std::max(0.0, (height - text_height) / 2));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

// A list view's cell: its text inside the column and nowhere else, as the
// list's own drawing clips it; a hidden (zero-width) column shows nothing.
void DrawCellText(GtkWidget* widget, cairo_t* cr, const std::string& text, double left, double top, int column_width,
                  int height) {
  // A width of zero or less draws nothing, so a hidden column takes no space on screen.
  if (column_width <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, left, top, column_width, height);
  cairo_clip(cr);
  // The text gets 4 pixels of padding on each side. The clip keeps an ellipsized or overlong cell
  // from spilling into the next column, and the restore removes the clip again.
  DrawText(widget, cr, text, left + 4, top, column_width - 8, height);
  cairo_restore(cr);
}

// Sets the source colour as it fills, so callers must set their text colour again afterwards (see
// Ink).
void Fill(cairo_t* cr, double x, double y, double width, double height, double r, double g, double b) {
  cairo_set_source_rgb(cr, r, g, b);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
}

void Frame(cairo_t* cr, double x, double y, double width, double height) {
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_set_line_width(cr, 1);
  // The half-pixel offset and the width less one put the 1-pixel line exactly on the outermost
  // pixels of the rectangle instead of blurring it across two.
  cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1, height - 1);
  cairo_stroke(cr);
}

// White text on the blue selection fill, black otherwise.
void Ink(cairo_t* cr, bool selected) {
  if (selected) {
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    cairo_set_source_rgb(cr, 0, 0, 0);
  }
}

void DrawListBox(GtkWidget* widget, cairo_t* cr, const WindowSnapshot& shown, int width, int height) {
  Fill(cr, 0, 0, width, height, 1, 1, 1);
  // Clamped to at least 1 so that a zero or negative item height still spaces the lines apart.
  const int line_height = std::max(1, shown.line_height);
  for (std::size_t line = 0; line < shown.lines.size(); ++line) {
    const double top = static_cast<double>(line) * line_height;
    if (top > height) break;
    const bool selected = static_cast<int>(line) == shown.selected;
    if (selected) Fill(cr, 0, top, width, line_height, 0.0, 0.47, 0.84);
    Ink(cr, selected);
    DrawText(widget, cr, shown.lines[line], 2, top, width - 4, line_height);
  }
  Frame(cr, 0, 0, width, height);
}

void DrawListView(GtkWidget* widget, cairo_t* cr, const WindowSnapshot& shown, int width, int height) {
  Fill(cr, 0, 0, width, height, 1, 1, 1);
  Fill(cr, 0, 0, width, kHeaderHeight, 0.93, 0.93, 0.93);
  for (std::size_t row = 0; row < shown.rows.size(); ++row) {
    const double top = kHeaderHeight + static_cast<double>(row) * kRowHeight;
    if (top > height) break;
    // row_selected may be shorter than rows; a row with no entry counts as unselected.
    const bool selected = row < shown.row_selected.size() && shown.row_selected[row];
    if (selected) Fill(cr, 0, top, width, kRowHeight, 0.0, 0.47, 0.84);
    double left = 0;
    // Only columns that have both a width and a cell in this row are drawn. `left` still advances
    // past zero-width columns, so the later cells stay aligned with their headers.
    for (std::size_t column = 0; column < shown.column_widths.size() && column < shown.rows[row].size(); ++column) {
      Ink(cr, selected);
      DrawCellText(widget, cr, shown.rows[row][column], left, top, shown.column_widths[column], kRowHeight);
      left += shown.column_widths[column];
    }
  }
  // The header: each column's text, then the dividers.
  double left = 0;
  // Header cells are always drawn in unselected (black) ink over the grey strip.
  for (std::size_t column = 0; column < shown.column_widths.size() && column < shown.column_texts.size(); ++column) {
    Ink(cr, false);
    DrawCellText(widget, cr, shown.column_texts[column], left, 0, shown.column_widths[column], kHeaderHeight);
    left += shown.column_widths[column];
  }
  // Each divider sits on the last pixel of its column: at x = left - 0.5 after adding that
  // column's width.
  left = 0;
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  for (int column_width : shown.column_widths) {
    left += column_width;
    cairo_move_to(cr, left - 0.5, 0);
    cairo_line_to(cr, left - 0.5, kHeaderHeight);
  }
  cairo_move_to(cr, 0, kHeaderHeight - 0.5);
  cairo_line_to(cr, width, kHeaderHeight - 0.5);
  // A single stroke draws every divider together with the header's bottom line in the grey set
  // above.
  cairo_stroke(cr);
  Frame(cr, 0, 0, width, height);
}

void DrawTabStrip(GtkWidget* widget, cairo_t* cr, const WindowSnapshot& shown, int width, int height) {
  // With no tabs, nothing is drawn at all, not even the body frame.
  if (shown.lines.empty()) return;
  // Integer division gives every tab the same width. With 300 pixels and 4 tabs, each tab is 75
  // wide; with 7 tabs, each is 42, and 6 pixels stay empty on the right.
  const int tab_width = std::max(1, width / static_cast<int>(shown.lines.size()));
  const int strip = std::min(height, 22);
  // The body's frame starts one pixel above the strip's bottom, so its top edge coincides with the
  // bottom edge of the tabs.
  Frame(cr, 0, strip - 1, width, height - strip + 1);
  for (std::size_t tab = 0; tab < shown.lines.size(); ++tab) {
    const double left = static_cast<double>(tab) * tab_width;
    const bool selected = static_cast<int>(tab) == shown.selected;
    // The selected tab is white and spans the whole strip. The others start 2 pixels lower and are
    // light grey, so the selected tab stands out.
    Fill(cr, left, selected ? 0 : 2, tab_width, strip - (selected ? 0 : 2), selected ? 1 : 0.9, selected ? 1 : 0.9,
         selected ? 1 : 0.9);
    Frame(cr, left, selected ? 0 : 2, tab_width, strip - (selected ? 0 : 2));
    cairo_set_source_rgb(cr, 0, 0, 0);
    DrawText(widget, cr, shown.lines[tab], left + 6, 0, tab_width - 12, strip);
  }
}

// The model's pixels are 0xAARRGGBB with no meaning in the alpha byte.
void DrawPicture(cairo_t* cr, const WindowSnapshot& shown) {
  const Picture& picture = shown.picture;
  // A picture whose pixel count doesn't match width times height is not drawn.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.argb.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    return;
  }
  // RGB24 ignores the top byte of each 32-bit pixel, which is why the masked 0xAARRGGBB values can
  // be stored directly.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  // The flush must come before writing to the surface's memory directly, and mark_dirty after it,
  // so that cairo sees the new pixels.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride can exceed width * 4, so each row is addressed through the stride and not packed.
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < picture.width; ++x) {
      row[x] = picture.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)] & 0x00FFFFFFu;
    }
  }
  cairo_surface_mark_dirty(surface);
  // The picture is painted unscaled at the control's top-left corner; any part beyond the
  // allocation is cut off.
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  // The source pattern holds its own reference to the surface, so releasing ours after the paint
  // is fine.
  cairo_surface_destroy(surface);
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  // `data` is the control's HWND. The snapshot is looked up anew on each draw, so what is drawn is
  // whatever WidgetTree shows at that moment.
  const WindowSnapshot* shown = WidgetTree::Get().Shown(static_cast<HWND>(data));
  // Without a snapshot the handler returns FALSE and leaves the drawing to GTK. Any other kind
  // returns TRUE with nothing drawn.
  if (!shown) return FALSE;
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  switch (shown->kind) {
    case WidgetKind::kListBox:
      DrawListBox(widget, cr, *shown, width, height);
      break;
    case WidgetKind::kListView:
      DrawListView(widget, cr, *shown, width, height);
      break;
    case WidgetKind::kTabStrip:
      DrawTabStrip(widget, cr, *shown, width, height);
      break;
    case WidgetKind::kPicture:
      DrawPicture(cr, *shown);
      break;
    default:
      break;
  }
  return TRUE;
}

}  // namespace

GtkWidget* MakeDrawnControl(HWND control) {
  GtkWidget* area = gtk_drawing_area_new();
  // The HWND itself is the signal's data; nothing is allocated that would need freeing when the
  // area goes away.
  g_signal_connect(area, "draw", G_CALLBACK(OnDraw), control);
  return area;
}

}  // namespace platform::gtk
