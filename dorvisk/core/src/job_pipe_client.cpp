/*
 * Sends a job message or a cancel request over the named pipe of the job service, either local or
 * on a server. CreateJobPipe builds the name with JobPipeName and waits for a free instance,
 * opening it again when another client takes it first. WriteJobPipeMessage frames the bytes as
 * "Ok\r\n", then the size in decimal with "\r\n", then the data in pieces. WriteJobPipeCancel
 * writes "Cancel". SendJobPipeMessage and SendJobPipeCancel each open the pipe, write, and close
 * it.
 */
#include "dorvisk/job_pipe_client.h"

#include <algorithm>
#include <string>

#include "dorvisk/program_log.h"
#include "platform/base/format.h"
#include "platform/base/last_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"

namespace dorvisk {
namespace {

// TRUE only when WriteFile succeeds and every byte was written; written still reports a partial
// count.
BOOL WriteBytes(HANDLE pipe, const void* data, DWORD size, DWORD& written) {
  written = 0;
  return WriteFile(pipe, data, size, &written, nullptr) && written == size;
}

// Waits for a free instance of the job pipe, also while the pipe is not yet
// made; FALSE once it stays missing for kJobPipeAppearMs or its instances
// stay busy for kJobPipeWaitMs.
BOOL WaitForJobPipe(const std::u16string& name) {
  const ULONGLONG started = GetTickCount64();
  for (;;) {
    if (WaitNamedPipeW(name.c_str(), kJobPipeWaitMs)) return TRUE;
    // Only a missing pipe is retried; any other failure, such as the wait timing out, returns
    // FALSE at once.
    if (GetLastError() != ERROR_FILE_NOT_FOUND || GetTickCount64() - started >= kJobPipeAppearMs) return FALSE;
    Sleep(kJobPipeLookIntervalMs);
  }
}

BOOL WriteText(HANDLE pipe, std::string_view text) {
  DWORD written = 0;
  return WriteBytes(pipe, text.data(), static_cast<DWORD>(text.size()), written);
}

}  // namespace

// A nonzero local ID always selects the local name; the ID itself is not put into the name.
std::u16string JobPipeName(const CString& server_name, WORD pipe_name_local_id) {
  const std::u16string server(server_name.GetString(), static_cast<std::size_t>(server_name.GetLength()));
  if (server.starts_with(u"\\\\") && pipe_name_local_id == 0) {
    // "\\server" + "\pipe\norvanesvc": the local name from its fourth character.
    return server + std::u16string(kLocalJobPipeName).substr(3);
  }
  return kLocalJobPipeName;
}

HANDLE CreateJobPipe(const char* tag, const CString& server_name, WORD pipe_name_local_id) {
  LogPrintfFunc("CDorviskApp::GetPipeNameLocalID", u"m_nPipeNameLocalID=%d\n", static_cast<int>(pipe_name_local_id));
  LogPrintfFunc(tag, u"PIPE nPipeNameLocalID=%d\n", static_cast<int>(pipe_name_local_id));
  const std::u16string name = JobPipeName(server_name, pipe_name_local_id);
  // The free instance can be taken between the wait and the open
  // (ERROR_PIPE_BUSY): then the wait starts again.
  HANDLE pipe = INVALID_HANDLE_VALUE;
  const ULONGLONG started = GetTickCount64();
  // A busy open is retried only within kJobPipeAppearMs of the first try; the comma expression
  // sleeps before each retry. The last CreateFileW result is returned, and it may be
  // INVALID_HANDLE_VALUE.
  do {
    if (!WaitForJobPipe(name)) return INVALID_HANDLE_VALUE;
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  } while (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
           GetTickCount64() - started < kJobPipeAppearMs && (Sleep(kJobPipeLookIntervalMs), true));
  LogPrintfFunc(tag, u"CreateFile(hPipe=0x%08x)\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pipe)));
  return pipe;
}

// A single wait and a single open, with no retry when the pipe is missing or busy.
HANDLE OpenFreeJobPipe(const char* tag, const std::u16string& name) {
  if (!WaitNamedPipeW(name.c_str(), kJobPipeWaitMs)) return INVALID_HANDLE_VALUE;
  HANDLE pipe =
      CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LogPrintfFunc(tag, u"CreateFile(hPipe=0x%08x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pipe)));
  return pipe;
}

void TerminateJobPipe(const char* tag, HANDLE pipe) {
  LogPrintfFunc(tag, u"hPipe=0x%08x\n", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pipe)));
  // Both INVALID_HANDLE_VALUE and null are accepted and left alone.
  if (pipe != INVALID_HANDLE_VALUE && pipe != nullptr) CloseHandle(pipe);
}

// Example: 10 bytes go out as "Ok\r\n", "10\r\n", then the 10 bytes.
BOOL WriteJobPipeMessage(const char* tag, HANDLE pipe, std::span<const BYTE> data) {
  SetFilePointer(pipe, 0, nullptr, FILE_END);
  LogPrintfFunc(tag, u"Send!(送信開始指示)\n");
  if (!WriteText(pipe, "Ok\r\n")) {
    LogPrintfFunc(tag, u"データの送信開始指示に失敗した\n");
    return FALSE;
  }
  const int size = static_cast<int>(data.size());
  LogPrintfFunc(tag, u"送信サイズ=%d\n", size);
  if (!WriteText(pipe, platform::FormatAnsi("%d\r\n", size))) {
    LogPrintfFunc(tag, u"データの送信サイズの送信に失敗した\n");
    return FALSE;
  }
  for (std::size_t at = 0; at < data.size();) {
    // Pieces are at most kJobPipeWritePiece bytes; the last piece takes whatever remains.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(kJobPipeWritePiece, data.size() - at));
    DWORD written = 0;
    const BOOL ok = WriteBytes(pipe, data.data() + at, piece, written);
    // The piece is dumped even when its write failed.
    LogDump(u"送信データ", data.data() + at, static_cast<int>(piece));
    if (!ok) {
      LogPrintfFunc(tag,
                    u"送信データの書き込みに失敗した lpData=0x%08X, dwSize=%d, "
                    u"bytesBeenWritten=%d",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(data.data())), size,
                    static_cast<int>(at + written));
      return FALSE;
    }
    at += piece;
  }
  return TRUE;
}

BOOL WriteJobPipeCancel(const char* tag, HANDLE pipe) {
  LogPrintfFunc(tag, u"hPipe=0x%.8lx\n", static_cast<LONG>(reinterpret_cast<std::uintptr_t>(pipe)));
  // Written with no line end, unlike the header of a message.
  if (WriteText(pipe, "Cancel")) return TRUE;
  LogPrintfFunc(tag, u"WriteFile(%s) failure\n", std::u16string(u"Cancel"));
  return FALSE;
}

BOOL SendJobPipeMessage(const char* tag, const CString& server_name, WORD pipe_name_local_id,
                        std::span<const BYTE> data) {
  LogPrintfFunc(tag, u"CreatePipe!(パイプのオープン)\n");
  HANDLE pipe = CreateJobPipe(tag, server_name, pipe_name_local_id);
  if (pipe == INVALID_HANDLE_VALUE) {
    LogPrintfFunc(tag, u"CreatePipeのオープンに失敗した。\n");
    return FALSE;
  }
  const BOOL written = WriteJobPipeMessage(tag, pipe, data);
  // The pipe is closed whether or not the write succeeded; the write's result is returned.
  TerminateJobPipe(tag, pipe);
  return written;
}

BOOL SendJobPipeCancel(const char* tag, const CString& server_name, WORD pipe_name_local_id) {
  HANDLE pipe = CreateJobPipe(tag, server_name, pipe_name_local_id);
  // A pipe that cannot be opened ends the call without writing anything.
  if (pipe == INVALID_HANDLE_VALUE) return FALSE;
  const BOOL written = WriteJobPipeCancel(tag, pipe);
  TerminateJobPipe(tag, pipe);
  return written;
}

}  // namespace dorvisk
