// The GTK thread: the one thread that opens the display and touches GTK.
#pragma once

#include <functional>

namespace platform::gtk {

// Opens `display` and starts the thread that runs GTK's main loop on it;
// false when the display does not open. Once per process.
bool StartGtkThread(const char* display);

// Runs `work` on the GTK thread, later; never waits for it. Safe from any
// thread (GTK's own callbacks included).
void RunOnGtkThread(std::function<void()> work);

}  // namespace platform::gtk
