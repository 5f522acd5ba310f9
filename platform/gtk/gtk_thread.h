// The GTK thread: the one thread that opens the display and touches GTK.
#pragma once

#include <functional>

namespace platform::gtk {

// Opens `display` and starts the thread that runs GTK's main loop on it;
// false when the display does not open. Once per process.
bool StartGtkThread(const char* display);

// Hands `work` to the GTK thread, to run there later; never waits for it.
// Safe from any thread (GTK's own callbacks included). False, and the work
// never runs, once the thread's end has begun: a caller that would wait for
// the work answers without it.
bool RunOnGtkThread(std::function<void()> work);

// Ends the GTK thread: it runs the work handed over before, makes sure the
// display server has what it drew, leaves its main loop and ends. Answers
// once it has ended, or false when it did not within its limit (it is left
// running) or never ran. Not from the GTK thread itself.
bool EndGtkThread();

}  // namespace platform::gtk
