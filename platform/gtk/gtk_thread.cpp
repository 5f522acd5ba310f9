// The GTK thread (gtk_thread.h).
#include "gtk_thread.h"

#include "gtk_headers.h"

#include <pthread.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace platform::gtk {
namespace {

// A thread that does not leave its loop in this long (a handler that never
// returns) is left to the process's end rather than waited for without end.
constexpr auto kEndLimit = std::chrono::seconds(10);

// The thread, the sign of its end, and whether it still takes work; they
// live as long as the process.
struct GtkThreadState {
  std::mutex lock;  // held while work is handed over, and to stop taking it
  bool taking_work = false;
  std::thread thread;
  std::future<void> ended;
};

GtkThreadState& ThreadState() {
  static GtkThreadState* state = new GtkThreadState;
  return *state;
}

gboolean RunWork(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  return G_SOURCE_REMOVE;
}

void DeleteWork(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// Queues the work behind what was handed over before (the main loop runs
// its sources of one priority in the order they came).
void QueueWork(std::function<void()> work) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, RunWork, new std::function<void()>(std::move(work)),
                             DeleteWork);
}

}  // namespace

bool StartGtkThread(const char* display) {
  // GTK opens the display DISPLAY names; the caller passes that name.
  g_setenv("DISPLAY", display, TRUE);
  std::promise<bool> opened;
  std::future<bool> answer = opened.get_future();
  std::promise<void> ended;
  GtkThreadState& state = ThreadState();
  std::lock_guard guard(state.lock);
  state.ended = ended.get_future();
  // GTK belongs to the thread that initialises it; the program's own
  // threads (the windows' threads) never call it.
  state.thread = std::thread([&opened, ended = std::move(ended)]() mutable {
    pthread_setname_np(pthread_self(), "norvane-gtk");
    gdk_set_allowed_backends("x11");
    int argc = 0;
    char** argv = nullptr;
    if (!gtk_init_check(&argc, &argv) || !gdk_display_get_default()) {
      opened.set_value(false);
      ended.set_value();
      return;
    }
    // The thread owns GTK's main context before anyone can hand it work:
    // GLib runs work handed to a context nobody owns on the handing thread.
    GMainContext* context = g_main_context_default();
    g_main_context_acquire(context);
    opened.set_value(true);
    gtk_main();
    // What the last work changed (a window taken away) is on the server
    // before the thread goes, not whenever the process's connection closes.
    gdk_display_sync(gdk_display_get_default());
    g_main_context_release(context);
    ended.set_value();
  });
  if (answer.get()) {
    state.taking_work = true;
    return true;
  }
  state.thread.join();
  return false;
}

bool RunOnGtkThread(std::function<void()> work) {
  GtkThreadState& state = ThreadState();
  std::lock_guard guard(state.lock);
  if (!state.taking_work) return false;
  QueueWork(std::move(work));
  return true;
}

bool EndGtkThread() {
  GtkThreadState& state = ThreadState();
  {
    std::lock_guard guard(state.lock);
    if (!state.taking_work) return false;
    // Work taken until now was queued before the quit, and runs first.
    state.taking_work = false;
    QueueWork([] { gtk_main_quit(); });
  }
  // Not under the lock: the work still to run may hand over more (refused).
  if (state.ended.wait_for(kEndLimit) != std::future_status::ready) {
    state.thread.detach();
    return false;
  }
  state.thread.join();
  return true;
}

}  // namespace platform::gtk
