// The GTK thread (gtk_thread.h).
#include "gtk_thread.h"

#include "gtk_headers.h"

#include <future>
#include <thread>

namespace platform::gtk {
namespace {

gboolean RunWork(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  delete work;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool StartGtkThread(const char* display) {
  // GTK opens the display DISPLAY names; the caller passes that name.
  g_setenv("DISPLAY", display, TRUE);
  std::promise<bool> opened;
  std::future<bool> answer = opened.get_future();
  // GTK belongs to the thread that initialises it; the program's own
  // threads (the windows' threads) never call it.
  std::thread([&opened] {
    gdk_set_allowed_backends("x11");
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv) || !gdk_display_get_default()) {
      opened.set_value(false);
      return;
    }
    opened.set_value(true);
    gtk_main();
  }).detach();
  return answer.get();
}

void RunOnGtkThread(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, RunWork, new std::function<void()>(std::move(work)),
                             nullptr);
}

}  // namespace platform::gtk
