// The GTK thread: the one thread that opens the display and touches GTK.
#pragma once

#include <functional>

namespace platform::gtk {

// Opens `display` and starts the thread that runs GTK's main loop on it;
// false when the display does not open. Once per process.
bool StartGtkThread(const char* display);

// Runs `work` on the GTK thread, later; never waits for it. Safe from any
// thread (GTK's own callbacks included), and only ever run on the GTK
// thread: work handed over after the thread has ended is never run.
void RunOnGtkThread(std::function<void()> work);

// Ends the GTK thread: it runs the work it was handed before, sends what it
// drew to the display, leaves its main loop and ends. Answers once it has
// ended, or false when it did not within its limit (it is left running) or
// never ran. Not from the GTK thread itself.
bool EndGtkThread();

}  // namespace platform::gtk
