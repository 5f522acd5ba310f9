// The dialog font (dialog_font.h).
#include "dialog_font.h"

#include <pango/pangocairo.h>

#include <string>

#include "platform/base/unicode.h"

namespace platform::gtk {
namespace {

constexpr double kDisplayDpi = 96.0;
// The 52 Latin letters whose average width Win32 takes as a dialog font's base width.
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

std::string DialogFontFamilies(std::u16string_view face) {
  std::string families = Utf16ToUtf8(face);
  for (char& c : families) {
    // Commas separate families in pango's list, and these other characters could break its syntax,
    // so each one becomes a space. "A,B" becomes "A B,sans-serif", and an empty face gives just
    // "sans-serif".
    if (c == ',' || c == '"' || c == ';' || c == '}' || c == '\\') c = ' ';
  }
  return families.empty() ? "sans-serif" : families + ",sans-serif";
}

std::optional<SIZE> MeasureDialogFont(std::u16string_view face, WORD point_size) {
  // A point size of zero describes no font, so nothing is measured.
  if (point_size == 0) return std::nullopt;
  const std::string families = DialogFontFamilies(face);
  // A font map of the caller's own: pango objects are not shared between
  // threads.
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  pango_cairo_context_set_resolution(context, kDisplayDpi);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, families.c_str());
  // pango takes the size in points times PANGO_SCALE; the 96-dpi resolution above turns it into
  // pixels.
  pango_font_description_set_size(description, point_size * PANGO_SCALE);
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, description);
  pango_layout_set_text(layout, kLetters, -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  pango_font_description_free(description);
  g_object_unref(context);
  g_object_unref(map);
  // For example, letters measuring 312 pixels wide give 312 / 26 = 12, then (12 + 1) / 2 = 6 as
  // the base width.
  if (width <= 0 || height <= 0) return std::nullopt;
  // Win32 rounds the average of the 52 letters: (width / 26 + 1) / 2.
  return SIZE{(width / 26 + 1) / 2, height};
}

}  // namespace platform::gtk
