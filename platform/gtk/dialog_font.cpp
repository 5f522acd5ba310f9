// The dialog font (dialog_font.h).
#include "dialog_font.h"

#include "gtk_headers.h"
#include <pango/pangocairo.h>

#include <string>

#include "gtk_thread.h"
#include "platform/base/unicode.h"

namespace platform::gtk {
namespace {

constexpr double kDisplayDpi = 96.0;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Makes the font the one every widget draws in (GTK thread).
void UseFontForWidgets(const std::string& families, WORD point_size) {
  static GtkCssProvider* provider = nullptr;
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  std::string quoted;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = families.find(',', start);
    if (!quoted.empty()) quoted += ", ";
    quoted += "\"" + families.substr(start, comma == std::string::npos ? std::string::npos : comma - start) + "\"";
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string css = "* { font-family: " + quoted + "; font-size: " + std::to_string(point_size) + "pt; }";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

}  // namespace

std::string DialogFontFamilies(std::u16string_view face) {
  std::string families = Utf16ToUtf8(face);
  for (char& c : families) {
    if (c == ',' || c == '"' || c == ';' || c == '}' || c == '\\') c = ' ';
  }
  return families.empty() ? "sans-serif" : families + ",sans-serif";
}

std::optional<SIZE> MeasureDialogFont(std::u16string_view face, WORD point_size) {
  if (point_size == 0) return std::nullopt;
  const std::string families = DialogFontFamilies(face);
  // A font map of the caller's own: pango objects are not shared between
  // threads.
  PangoFontMap* map = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(map);
  pango_cairo_context_set_resolution(context, kDisplayDpi);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, families.c_str());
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
  if (width <= 0 || height <= 0) return std::nullopt;
  RunOnGtkThread([families, point_size] { UseFontForWidgets(families, point_size); });
  // Win32 rounds the average of the 52 letters: (width / 26 + 1) / 2.
  return SIZE{(width / 26 + 1) / 2, height};
}

}  // namespace platform::gtk
