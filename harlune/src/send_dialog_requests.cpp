#include "send_dialog_requests.h"

#include <optional>
#include <string>

#include "client_id.h"
#include "control_pipe.h"
#include "pipe_words.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"

namespace harlune {

namespace {

// A served control-pipe connection, closed when the exchange ends.
class ControlConnection {
 public:
  explicit ControlConnection(const WCHAR* suffix) : pipe_(PipeServerCreate(kControlPipeName, suffix, kExchangeSteps)) {}
  ~ControlConnection() { PipeClose(pipe_); }
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  bool connected() const { return pipe_ != INVALID_HANDLE_VALUE; }
  HANDLE pipe() const { return pipe_; }
  // The watch thread's process, whose cancel ends the job's wait.
  DWORD peer_process_id() const {
    ULONG id = 0;
    return GetNamedPipeClientProcessId(pipe_, &id) ? id : 0;
  }

 private:
  HANDLE pipe_;
};

// "RUN" and the answers up to "RUN OK". The job pipe is served from before
// "RUN" on; without it no answer could be read, so no program is started.
int RunExchange(ControlConnection& connection, const JobPipeInstance& job_pipe, bool simple_mode) {
  if (!connection.connected()) return kDialogNoWatchThread;
  if (!job_pipe.exists()) return kDialogMessageFailed;
  if (!PipeWrite(connection.pipe(), kWordRun)) return kDialogWriteFailed;
  ControlPipeReader reader(connection.pipe(), ControlPipeSide::kSpooler);
  if (simple_mode && !PipeReadChk(reader, kWordSimpleOk)) return kDialogNoSimpleOk;
  if (!PipeReadChk(reader, kWordRunOk)) return kDialogNoRunOk;
  return kDialogDone;
}

}  // namespace

void NotifyLocalNotRun(const WCHAR* client_id) {
  const std::optional<std::u16string> own = ThisMachineIdLike(client_id);
  if (!own || *own == client_id) return;
  ControlConnection connection(own->c_str());
  if (connection.connected()) PipeWrite(connection.pipe(), kWordNotRun);
}

BOOL RequestSendDialog(const WCHAR* client_id, int* code) {
  NotifyLocalNotRun(client_id);
  ControlConnection connection(client_id);
  JobPipeInstance job_pipe;
  *code = RunExchange(connection, job_pipe, true);
  if (*code != kDialogDone) return FALSE;
  if (!RecvPjlFaxCmd(job_pipe, {connection.peer_process_id(), kDialogAnswerLimitMs})) *code = kDialogMessageFailed;
  return *code == kDialogDone;
}

BOOL RequestJobTypeDialog(const WCHAR* client_id, JobTypeChoice& choice, int* code) {
  NotifyLocalNotRun(client_id);
  ControlConnection connection(client_id);
  JobPipeInstance job_pipe;
  *code = RunExchange(connection, job_pipe, false);
  if (*code != kDialogDone) return FALSE;
  if (!RecvJobType(job_pipe, choice, {connection.peer_process_id(), kDialogAnswerLimitMs})) {
    *code = kDialogMessageFailed;
  }
  return *code == kDialogDone;
}

int SendThreadExit(const WCHAR* client_id) {
  NotifyLocalNotRun(client_id);
  ControlConnection connection(client_id);
  if (!connection.connected()) return kDialogNoWatchThread;
  return PipeWrite(connection.pipe(), kWordThreadExit) ? kDialogDone : kDialogWriteFailed;
}

}  // namespace harlune
