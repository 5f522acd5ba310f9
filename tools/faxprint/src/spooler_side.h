// The spooler side of a faxprint job: the program run again by itself as the
// local system account, with the journal's path and the queue's name.
#pragma once

#include <span>

namespace faxprint {

// RunSpoolerSide plays the journal as a job of the queue (the platform's
// JournalPlaybackMain) and answers its exit code: 0 delivered, 1 wrong
// arguments, 2 failed.
int RunSpoolerSide(std::span<const char* const> arguments);

}  // namespace faxprint
