#include "job_pipe_server.h"

#include <cstring>
#include <string>
#include <string_view>

#include "brimlet/brimlet.h"
#include "control_pipe.h"
#include "fax_block_check.h"
#include "pipe_words.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/named_pipe.h"

namespace harlune {

namespace {

constexpr std::string_view kOkLine = "Ok\r\n";
constexpr std::string_view kCancel = "Cancel";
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

// Makes the job-pipe server and waits for the program (or the watch
// thread's cancel) to connect.
HANDLE ServeJobPipe() {
  const std::u16string name = std::u16string(u"\\\\.\\pipe\\") + kJobPipeName;
  HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 kPipeMaxInstances, 0, 0, kPipeDefaultTimeoutMs, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return pipe;
  if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
    CloseHandle(pipe);
    return INVALID_HANDLE_VALUE;
  }
  return pipe;
}

}  // namespace

bool ReadFaxBlockMessage(HANDLE pipe, std::vector<BYTE>& block) {
  JobPipeStream stream(pipe);
  std::string line;
  std::size_t count = 0;
  if (!stream.Line(kOkLine.size(), line) || line != kOkLine) return false;
  if (!stream.Line(kMaxCountLine, line) || !ParseCount(line, kMaxFaxBlockBytes, count)) return false;
  if (!stream.Bytes(count, block) || stream.HasExtra()) return false;
  return IsAcceptableFaxBlock(block);
}

bool ReadJobTypeMessage(HANDLE pipe, JobTypeChoice& choice) {
  JobPipeStream stream(pipe);
  std::string line;
  std::size_t count = 0;
  std::vector<BYTE> bytes;
  if (!stream.Line(kOkLine.size(), line) || line != kOkLine) return false;
  if (!stream.Line(kMaxCountLine, line) || !ParseCount(line, 2, count) || count != 2) return false;
  if (!stream.Bytes(2, bytes) || stream.HasExtra()) return false;
  const auto job_type = static_cast<signed char>(bytes[0]);
  const auto sent_list = static_cast<signed char>(bytes[1]);
  if (job_type < 0 || job_type > 3 || sent_list < 0 || sent_list > 1) return false;
  choice = {job_type, sent_list};
  return true;
}

BOOL RecvPjlFaxCmd() {
  HANDLE pipe = ServeJobPipe();
  if (pipe == INVALID_HANDLE_VALUE) return FALSE;
  std::vector<BYTE> block;
  const bool read = ReadFaxBlockMessage(pipe, block);
  PipeClose(pipe);
  if (!read) return FALSE;
  return SetPjlFaxCmd(block.data(), static_cast<DWORD>(block.size()));
}

BOOL RecvJobType(JobTypeChoice& choice) {
  HANDLE pipe = ServeJobPipe();
  if (pipe == INVALID_HANDLE_VALUE) return FALSE;
  JobTypeChoice read_choice;
  const bool read = ReadJobTypeMessage(pipe, read_choice);
  PipeClose(pipe);
  if (!read) return FALSE;
  choice = read_choice;
  return TRUE;
}

}  // namespace harlune
