// The GTK view (gtk_window_view.h).
#include "gtk_window_view.h"

#include <string>

#include "dialog_font.h"
#include "gtk_thread.h"
#include "platform/kernel/thread.h"
#include "platform/user/window.h"
#include "platform/user/window_styles.h"
#include "widget_tree.h"

namespace platform::gtk {
namespace {

// What each thread's windows looked like when last handed to GTK, the
// top-level windows among them, and the threads reading their windows now.
struct Shown {
  std::mutex lock;
  std::map<DWORD, ThreadSnapshot> threads;
  std::set<HWND> top_levels;
  // Reading the windows sends them messages; what their answers change is
  // read with the rest, not again from inside the reading. (A set rather
  // than thread-local storage: this library is loaded late, and its dynamic
  // TLS in the windows' threads trips the leak checker at exit.)
  std::set<DWORD> reading;
};

Shown& ShownState() {
  static Shown* shown = new Shown;  // lives as long as the GTK thread
  return *shown;
}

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

void GtkWindowView::ShowCallingThread() {
  Shown& shown = ShownState();
  const DWORD self = GetCurrentThreadId();
  {
    std::lock_guard guard(shown.lock);
    if (!shown.reading.insert(self).second) return;
  }
  ThreadSnapshot snapshot = ReadThreadWindows();
  {
    std::lock_guard guard(shown.lock);
    shown.reading.erase(self);
    ThreadSnapshot& last = shown.threads[snapshot.thread];
    if (last == snapshot) return;
    for (const WindowSnapshot& window : last.windows) {
      if (!window.parent) shown.top_levels.erase(window.hwnd);
    }
    for (const WindowSnapshot& window : snapshot.windows) {
      if (!window.parent) shown.top_levels.insert(window.hwnd);
    }
    last = snapshot;
  }
  RunOnGtkThread([snapshot = std::move(snapshot)] { WidgetTree::Get().Show(snapshot); });
}

void GtkWindowView::WindowChanged(HWND window, unsigned changes) {
  if (!(changes & user::kWindowStyle)) return;
  if (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) return;
  ShowCallingThread();
}

void GtkWindowView::WindowDestroyed(HWND window) {
  Shown& shown = ShownState();
  {
    std::lock_guard guard(shown.lock);
    if (!shown.top_levels.count(window)) return;
  }
  ShowCallingThread();
}

std::optional<SIZE> GtkWindowView::DialogBaseUnits(std::u16string_view face, WORD point_size) {
  std::optional<SIZE> units = MeasureDialogFont(face, point_size);
  // The widgets draw their texts in the font the units are of.
  if (units) {
    RunOnGtkThread([families = DialogFontFamilies(face), point_size] { UseFontForWidgets(families, point_size); });
  }
  return units;
}

}  // namespace platform::gtk
