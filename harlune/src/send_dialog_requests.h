// The spooler side's exchanges with the watch thread of the machine that
// submitted the job: the send dialog, the job-type dialog and "THREAD EXIT".
// Each exchange is one connection of the control pipe named for the client
// id, made for it and closed at its end.
#pragma once

#include "job_pipe_server.h"
#include "platform/base/types.h"

namespace harlune {

// What an exchange came to.
enum DialogRequestCode : int {
  kDialogDone = 0,
  kDialogNoWatchThread = 1,  // no watch thread connected in time
  kDialogWriteFailed = 2,
  kDialogNoRunOk = 4,
  kDialogMessageFailed = 5,  // cancelled, or no or a bad job-pipe message
  kDialogNoSimpleOk = 6,
};

// How long each exchange waits for a watch thread: 5 steps, up to 6 s.
inline constexpr int kExchangeSteps = 5;

// NotifyLocalNotRun: first step of every exchange. For a job from another
// machine, this machine's own watch thread (if one waits) is told "NOT RUN",
// so it lets go of the control pipe and ends.
void NotifyLocalNotRun(const WCHAR* client_id);

// RequestSendDialog: "RUN", then "SIMPLE OK" and "RUN OK" from the watch
// thread, then the fax block from the job pipe into the job. TRUE with
// code kDialogDone; otherwise FALSE and the code.
BOOL RequestSendDialog(const WCHAR* client_id, int* code);

// RequestJobTypeDialog: "RUN", then "RUN OK", then the job-type message,
// which lands in `choice` only on TRUE.
BOOL RequestJobTypeDialog(const WCHAR* client_id, JobTypeChoice& choice, int* code);

// SendThreadExit: "THREAD EXIT" to the client id's watch thread. 0 sent, 1 no
// watch thread connected in time, 2 the write failed.
int SendThreadExit(const WCHAR* client_id);

}  // namespace harlune
