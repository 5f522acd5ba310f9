// SIGINT and SIGTERM end a faxprint job cleanly: the signals are blocked
// in every thread and taken by a watcher thread of their own, which only
// marks the job as interrupted. The recording stops at the next page or
// band, the job is aborted (the spooler side cancels its job and delivers
// nothing) and the job's private folders go as the program unwinds.
#pragma once

namespace faxprint {

// StartInterruptWatch blocks SIGINT and SIGTERM and starts the watcher. It
// must run before any other thread is started, so that every thread
// inherits the blocked signals. False when the watcher cannot be started
// (the signals then keep their default action).
bool StartInterruptWatch();

// InterruptSignal is the signal that interrupted the job, 0 while none has.
int InterruptSignal();

}  // namespace faxprint
