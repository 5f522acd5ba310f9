// The spooler side of the job pipe "\\.\pipe\norvanesvc": the send dialog's
// fax parameters, the job-type dialog's choice, or a cancel.
//
// Messages, as the program writes them (each part with its own write, which
// byte mode may join or split):
//   fax parameters  "Ok\r\n", the block's byte count in decimal and "\r\n",
//                   then the block (PJL lines in UTF-8)
//   job type        "Ok\r\n", "2\r\n", then two bytes: job type 0..3 and
//                   the sent-list flag 0 or 1
//   cancel          "Cancel"
// The reader frames by these lines and lengths. Anything else (a cancel, a
// line longer than its part, a count that is 0, not decimal or beyond
// kMaxFaxBlockBytes, bytes beyond the count, a block that is no clean PJL
// text, a job type out of range) ends the exchange as a cancel: nothing is
// handed on.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/types.h"

namespace harlune {

// The largest fax block taken: far beyond what the send dialog can choose
// (destinations, subject, body, cover page), small enough to hold in memory.
inline constexpr std::size_t kMaxFaxBlockBytes = 1 << 20;

struct JobTypeChoice {
  LONG job_type = 0;
  LONG submit_doc_list = 0;
};

// The longest the spooler side waits for the dialog's answer: a dialog left
// open longer ends the job as cancelled.
inline constexpr DWORD kDialogAnswerLimitMs = 30 * 60 * 1000;

// What a message on the job pipe came to.
enum class JobPipeRead { kTaken, kCancel, kRefused };

// Reads one fax-parameter message from a connected job pipe; the block only
// with kTaken.
JobPipeRead ReadFaxBlockMessage(HANDLE pipe, std::vector<BYTE>& block);
// Reads one job-type message from a connected job pipe.
JobPipeRead ReadJobTypeMessage(HANDLE pipe, JobTypeChoice& choice);

// Whose answer the job waits for. The watch thread that answered "RUN OK"
// writes "Cancel" when the program ends, so its process's end, or the limit,
// ends the wait; a "Cancel" from any other process is a late one of an
// earlier job (the program's own closing cancel, or another process's watch
// thread), and is dropped together with whatever its client still sends,
// before the pipe serves this job again.
struct JobPipeWait {
  DWORD watch_process_id = 0;
  DWORD limit_ms = kDialogAnswerLimitMs;
};

// The job pipe's server instance "\\.\pipe\norvanesvc" of one exchange.
// It is made before the watch thread hears "RUN": the watch thread's
// "Cancel" after a program that ended at once (or could not open its
// window) must find the pipe, else it is lost and the job waits for an
// answer that never comes. Closed when it ends unless a reader took it.
class JobPipeInstance {
 public:
  JobPipeInstance();
  ~JobPipeInstance();
  JobPipeInstance(const JobPipeInstance&) = delete;
  JobPipeInstance& operator=(const JobPipeInstance&) = delete;

  bool exists() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // Hands the instance over to its reader, which closes it.
  HANDLE Take();

 private:
  HANDLE pipe_;
};

// Serves the job pipe for one message and hands the checked block to the
// page-image library (SetPjlFaxCmd). FALSE for a cancel or any failure. The
// instance is used up.
BOOL RecvPjlFaxCmd(JobPipeInstance& instance, const JobPipeWait& wait);
// Serves the job pipe for one job-type message; `choice` changes only on TRUE.
BOOL RecvJobType(JobPipeInstance& instance, JobTypeChoice& choice, const JobPipeWait& wait);

}  // namespace harlune
