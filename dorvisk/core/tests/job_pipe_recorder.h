// A server instance of the local job pipe for tests: it takes one client and
// keeps every byte the client writes until it closes.
#pragma once

#include <string>
#include <thread>

#include "dorvisk/job_pipe_client.h"
#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"

namespace dorvisk::testing {

class JobPipeRecorder {
 public:
  JobPipeRecorder() {
    pipe_ = CreateNamedPipeW(kLocalJobPipeName, PIPE_ACCESS_DUPLEX, 0, 1, 0, 0, 100, nullptr);
    reader_ = std::thread([this] {
      if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) return;
      char buffer[1000];
      DWORD read = 0;
      while (ReadFile(pipe_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes_.append(buffer, read);
      }
    });
  }
  // A client that never came: closing the instance ends the reader's wait.
  ~JobPipeRecorder() {
    CloseHandle(pipe_);
    if (reader_.joinable()) reader_.join();
  }
  bool created() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // What the client wrote, once it has closed.
  const std::string& Bytes() {
    reader_.join();
    return bytes_;
  }

 private:
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  std::thread reader_;
  std::string bytes_;
};

}  // namespace dorvisk::testing
