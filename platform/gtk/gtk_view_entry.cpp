// The entry the window layer calls to start the GTK view (display_view.h).
#include "gtk_headers.h"

#include <future>

#include "gtk_message_boxes.h"
#include "gtk_thread.h"
#include "gtk_window_view.h"
#include "platform/user/display_view.h"

namespace platform::gtk {
namespace {

// The look the model's controls keep: a default push button has a dark
// frame, the widgets are no taller than their template places, and a check
// box's or radio button's text starts where Win32 starts it, after a 13-pixel
// box and a small gap (the theme's margins around the box and the text would
// push a text that fits its template past the control's edge).
constexpr char kControlStyle[] =
    "button.norvane-default { border: 2px solid #000000; }\n"
    "checkbutton, radiobutton { padding: 0; }\n"
    "check, radio { min-width: 13px; min-height: 13px; margin: 0 4px 0 0; padding: 0; }\n"
    "checkbutton label, radiobutton label { margin: 0; padding: 0; }\n"
    "button, entry, combobox button { min-height: 0; min-width: 0; padding-top: 0; padding-bottom: 0; }\n"
    "entry { padding-left: 3px; padding-right: 3px; }\n";

user::Display ReadDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle screen{0, 0, 1920, 1080}, work{0, 0, 1920, 1080};
  if (monitor) {
    gdk_monitor_get_geometry(monitor, &screen);
    gdk_monitor_get_workarea(monitor, &work);
  }
  return user::Display{{screen.width, screen.height}, {work.x, work.y, work.x + work.width, work.y + work.height}};
}

user::Display Prepare() {
  std::promise<user::Display> read;
  std::future<user::Display> display = read.get_future();
  const bool taken = RunOnGtkThread([&read] {
    // The model keeps an edit's selection; focus moving in GTK changes none.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kControlStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_object_unref(provider);
    read.set_value(ReadDisplay());
  });
  return taken ? display.get() : user::kHeadlessDisplay;
}

}  // namespace
}  // namespace platform::gtk

extern "C" __attribute__((visibility("default"))) bool NorvaneStartGtkView(const char* display,
                                                                          platform::user::WindowView** view,
                                                                          platform::user::MessageBoxProvider** boxes) {
  using namespace platform::gtk;
  static_assert(std::is_same_v<decltype(&NorvaneStartGtkView), platform::user::StartDisplayViewFunction>);
  if (!display || !view || !boxes || !StartGtkThread(display)) return false;
  // Both live as long as the process: the library is never unloaded.
  static GtkWindowView* window_view = new GtkWindowView(Prepare());
  static GtkMessageBoxes* message_boxes = new GtkMessageBoxes;
  *view = window_view;
  *boxes = message_boxes;
  return true;
}

extern "C" __attribute__((visibility("default"))) bool NorvaneEndGtkView() {
  static_assert(std::is_same_v<decltype(&NorvaneEndGtkView), platform::user::EndDisplayViewFunction>);
  // Nobody waits for a box the view will never show again.
  platform::gtk::RunOnGtkThread(platform::gtk::AnswerOpenBoxes);
  return platform::gtk::EndGtkThread();
}
