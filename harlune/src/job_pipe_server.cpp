#include "job_pipe_server.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "brimlet/brimlet.h"
#include "control_pipe.h"
#include "fax_block_check.h"
#include "pipe_client_wait.h"
#include "pipe_read_bound.h"
#include "pipe_words.h"
#include "platform/kernel/process.h"
#include "platform/kernel/sync.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/named_pipe.h"

namespace harlune {

namespace {

constexpr std::string_view kOkLine = "Ok\r\n";
constexpr std::string_view kCancel = "Cancel";
// Part 1 is "Ok\r\n" or the whole "Cancel".
constexpr std::size_t kFirstPartLimit = std::max(kOkLine.size(), kCancel.size());
// The count line: at most 10 digits (a DWORD) and "\r\n".
constexpr std::size_t kMaxCountLine = 12;
constexpr std::size_t kReadPiece = 4096;

// The bytes of one job-pipe connection, read as they come and taken by
// lines and lengths, never by reads.
class JobPipeStream {
 public:
  explicit JobPipeStream(HANDLE pipe) : pipe_(pipe) {}

  // The next line up to and including "\r\n", at most `limit` bytes with it.
  // Also answers a whole "Cancel" (which has no line end) as its own text.
  bool Line(std::size_t limit, std::string& line) {
    for (;;) {
      std::size_t end = pending_.find("\r\n");
      if (end != std::string::npos && end + 2 <= limit) {
        line = pending_.substr(0, end + 2);
        pending_.erase(0, end + 2);
        return true;
      }
      if (pending_ == kCancel) {
        line = pending_;
        pending_.clear();
        return true;
      }
      if (pending_.size() >= limit) return false;
      if (!More(limit - pending_.size())) return false;
    }
  }

  // Exactly `size` bytes.
  bool Bytes(std::size_t size, std::vector<BYTE>& out) {
    out.clear();
    out.reserve(size);
    const std::size_t taken = std::min(size, pending_.size());
    out.insert(out.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(taken));
    pending_.erase(0, taken);
    // Reads take a whole piece even near the end, so that bytes the peer
    // wrote beyond the count are seen (HasExtra) rather than left unread.
    while (out.size() < size) {
      if (!More(kReadPiece)) return false;
      const std::size_t take = std::min(size - out.size(), pending_.size());
      out.insert(out.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
      pending_.erase(0, take);
    }
    return true;
  }

  // True when bytes beyond the message have already arrived.
  bool HasExtra() const { return !pending_.empty(); }

 private:
  bool More(std::size_t limit) {
    char buffer[kReadPiece];
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min(kReadPiece, limit));
    if (!ReadFile(pipe_, buffer, want, &read, nullptr) || read == 0) return false;
    pending_.append(buffer, read);
    return true;
  }

  HANDLE pipe_;
  std::string pending_;
};

// The count of part 2: decimal digits only, not 0, at most `largest`.
bool ParseCount(const std::string& line, std::size_t largest, std::size_t& count) {
  if (line.size() < 3 || !line.ends_with("\r\n")) return false;
  count = 0;
  for (std::size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    count = count * 10 + static_cast<std::size_t>(line[i] - '0');
    if (count > largest) return false;
  }
  return count != 0;
}

// Serves the job pipe until a message that belongs to this job came, and
// reads it with `read`. Returns what it came to; the pipe is closed.
template <typename Read>
JobPipeRead ServeJobPipe(JobPipeInstance& instance, const JobPipeWait& wait, Read read) {
  HANDLE pipe = instance.Take();
  if (pipe == INVALID_HANDLE_VALUE) return JobPipeRead::kRefused;
  HANDLE watch = wait.watch_process_id != 0 ? OpenProcess(SYNCHRONIZE, FALSE, wait.watch_process_id) : nullptr;
  JobPipeRead result = JobPipeRead::kRefused;
  for (;;) {
    if (!WaitForPipeClient(pipe, wait.limit_ms, watch)) {
      pipe = INVALID_HANDLE_VALUE;  // closed by the wait
      break;
    }
    ULONG client = 0;
    const bool known = GetNamedPipeClientProcessId(pipe, &client) != FALSE;
    {
      // The message's reads end as the wait for a client does: with the
      // watch thread's process, or at the limit.
      PipeReadBound bound(pipe, watch, wait.limit_ms);
      result = read(pipe);
    }
    if (result != JobPipeRead::kCancel || (known && client == wait.watch_process_id)) break;
    // A late cancel: drop its client and wait for this job's answer.
    if (!DisconnectNamedPipe(pipe)) break;
  }
  PipeClose(pipe);
  if (watch != nullptr) CloseHandle(watch);
  return result;
}

}  // namespace

JobPipeInstance::JobPipeInstance() {
  const std::u16string name = std::u16string(u"\\\\.\\pipe\\") + kJobPipeName;
  pipe_ = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                           kPipeMaxInstances, 0, 0, kPipeDefaultTimeoutMs, nullptr);
}

JobPipeInstance::~JobPipeInstance() { PipeClose(pipe_); }

HANDLE JobPipeInstance::Take() { return std::exchange(pipe_, INVALID_HANDLE_VALUE); }

JobPipeRead ReadFaxBlockMessage(HANDLE pipe, std::vector<BYTE>& block) {
  JobPipeStream stream(pipe);
  std::string line;
  std::size_t count = 0;
  if (!stream.Line(kFirstPartLimit, line)) return JobPipeRead::kRefused;
  if (line == kCancel) return JobPipeRead::kCancel;
  if (line != kOkLine) return JobPipeRead::kRefused;
  if (!stream.Line(kMaxCountLine, line) || !ParseCount(line, kMaxFaxBlockBytes, count)) return JobPipeRead::kRefused;
  if (!stream.Bytes(count, block) || stream.HasExtra()) return JobPipeRead::kRefused;
  return IsAcceptableFaxBlock(block) ? JobPipeRead::kTaken : JobPipeRead::kRefused;
}

JobPipeRead ReadJobTypeMessage(HANDLE pipe, JobTypeChoice& choice) {
  JobPipeStream stream(pipe);
  std::string line;
  std::size_t count = 0;
  std::vector<BYTE> bytes;
  if (!stream.Line(kFirstPartLimit, line)) return JobPipeRead::kRefused;
  if (line == kCancel) return JobPipeRead::kCancel;
  if (line != kOkLine) return JobPipeRead::kRefused;
  if (!stream.Line(kMaxCountLine, line) || !ParseCount(line, 2, count) || count != 2) return JobPipeRead::kRefused;
  if (!stream.Bytes(2, bytes) || stream.HasExtra()) return JobPipeRead::kRefused;
  const auto job_type = static_cast<signed char>(bytes[0]);
  const auto sent_list = static_cast<signed char>(bytes[1]);
  if (job_type < 0 || job_type > 3 || sent_list < 0 || sent_list > 1) return JobPipeRead::kRefused;
  choice = {job_type, sent_list};
  return JobPipeRead::kTaken;
}

BOOL RecvPjlFaxCmd(JobPipeInstance& instance, const JobPipeWait& wait) {
  std::vector<BYTE> block;
  if (ServeJobPipe(instance, wait, [&](HANDLE pipe) { return ReadFaxBlockMessage(pipe, block); }) != JobPipeRead::kTaken) {
    return FALSE;
  }
  return SetPjlFaxCmd(block.data(), static_cast<DWORD>(block.size()));
}

BOOL RecvJobType(JobPipeInstance& instance, JobTypeChoice& choice, const JobPipeWait& wait) {
  JobTypeChoice read_choice;
  if (ServeJobPipe(instance, wait, [&](HANDLE pipe) { return ReadJobTypeMessage(pipe, read_choice); }) != JobPipeRead::kTaken) {
    return FALSE;
  }
  choice = read_choice;
  return TRUE;
}

}  // namespace harlune
