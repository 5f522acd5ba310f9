#include "control_pipe.h"

#include <algorithm>

#include "pipe_client_wait.h"
#include "pipe_words.h"
#include "platform/base/last_error.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/named_pipe.h"
#include "platform/kernel/sync.h"

namespace harlune {

namespace {

constexpr DWORD kConnectWaitMs = 1000;
// A wait for a free instance that a stop may end runs in slices of this.
constexpr DWORD kBusyWaitSliceMs = 100;
// How long an open that found the free instance taken waits before it looks again.
constexpr DWORD kBusyRetryMs = 10;

std::u16string ServerPipeName(std::u16string_view name, const char16_t* suffix) {
  std::u16string full = u"\\\\.\\pipe\\";
  full += name;
  if (suffix != nullptr) {
    full += u'_';
    full += suffix;
  }
  return full;
}

std::span<const std::u16string_view> WordsOf(ControlPipeSide side) {
  static constexpr std::u16string_view kSpoolerReceives[] = {kWordRunOk, kWordRunNg, kWordSimpleOk, kWordSimpleNg};
  static constexpr std::u16string_view kWatchReceives[] = {kWordNotRun, kWordRun, kWordThreadExit,
                                                           kWordConnectExit, kWordGetUserInfo};
  if (side == ControlPipeSide::kSpooler) return kSpoolerReceives;
  return kWatchReceives;
}

}  // namespace

HANDLE PipeServerCreate(std::u16string_view name, const char16_t* suffix, int steps) {
  const std::u16string full = ServerPipeName(name, suffix);
  HANDLE pipe = CreateNamedPipeW(full.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 kPipeMaxInstances, 0, 0, kPipeDefaultTimeoutMs, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return INVALID_HANDLE_VALUE;

  // The connect waits of 1000 ms, one more than the steps, as one wait.
  const DWORD limit_ms = kConnectWaitMs * static_cast<DWORD>(std::max(steps, 0) + 1);
  if (!WaitForPipeClient(pipe, limit_ms, nullptr)) return INVALID_HANDLE_VALUE;
  return pipe;
}

namespace {

// WaitNamedPipeW without a time-out, in slices that look at `stop` between
// them.
bool WaitForFreeInstance(const std::u16string& name, HANDLE stop) {
  if (stop == nullptr) return WaitNamedPipeW(name.c_str(), NMPWAIT_WAIT_FOREVER) != FALSE;
  for (;;) {
    if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) return false;
    if (WaitNamedPipeW(name.c_str(), kBusyWaitSliceMs)) return true;
    if (GetLastError() != ERROR_SEM_TIMEOUT) return false;
  }
}

}  // namespace

HANDLE PipeClientCreate(const char16_t* server, std::u16string_view name, const char16_t* suffix, HANDLE stop) {
  std::u16string full;
  std::u16string_view server_text = server != nullptr ? std::u16string_view(server) : std::u16string_view();
  if (server_text.empty()) {
    full = u"\\\\.";
  } else if (server_text.starts_with(u"\\\\")) {
    full = server_text;
  } else {
    full = u"\\\\";
    full += server_text;
  }
  full += u"\\pipe\\";
  full += name;
  if (suffix != nullptr) {
    full += u'_';
    full += suffix;
  }
  // A free instance can be taken by another client between the wait and the
  // open (ERROR_PIPE_BUSY): then the wait starts again, as a pipe client does.
  for (;;) {
    if (!WaitForFreeInstance(full, stop)) return INVALID_HANDLE_VALUE;
    HANDLE pipe = CreateFileW(full.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return pipe;
    if (stop != nullptr ? WaitForSingleObject(stop, kBusyRetryMs) == WAIT_OBJECT_0 : (Sleep(kBusyRetryMs), false)) {
      return INVALID_HANDLE_VALUE;
    }
  }
}

BOOL PipeWrite(HANDLE pipe, std::u16string_view word) {
  std::string bytes;
  for (char16_t unit : word) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  DWORD written = 0;
  return WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

BOOL ControlPipeReader::ReadWord(std::u16string& word) {
  const auto words = WordsOf(side_);
  for (;;) {
    // A complete word at the front; or a front that no word begins with.
    for (std::u16string_view known : words) {
      if (std::u16string_view(pending_).starts_with(known)) {
        word = known;
        pending_.erase(0, known.size());
        return TRUE;
      }
    }
    const bool may_grow = std::any_of(words.begin(), words.end(), [&](std::u16string_view known) {
      return known.starts_with(pending_) && known.size() > pending_.size();
    });
    if (!pending_.empty() && !may_grow) {
      word = std::move(pending_);
      pending_.clear();
      return TRUE;
    }
    BYTE buffer[kLongestWordBytes];
    DWORD read = 0;
    const DWORD room = static_cast<DWORD>(kLongestWordBytes - pending_.size() * 2 - (odd_byte_ ? 1 : 0));
    if (!ReadFile(pipe_, buffer, room, &read, nullptr) || read == 0) return FALSE;
    for (DWORD i = 0; i < read; ++i) {
      if (!odd_byte_) {
        odd_ = buffer[i];
        odd_byte_ = true;
      } else {
        pending_ += static_cast<char16_t>(odd_ | (buffer[i] << 8));
        odd_byte_ = false;
      }
    }
  }
}

BOOL PipeReadChk(ControlPipeReader& reader, std::u16string_view expected) {
  std::u16string word;
  return reader.ReadWord(word) && word == expected;
}

void PipeClose(HANDLE pipe) {
  if (pipe == INVALID_HANDLE_VALUE || pipe == nullptr) return;
  FlushFileBuffers(pipe);
  // NB: no DisconnectNamedPipe before the close. It makes the instance take
  // clients again, and a watch thread that reconnects at that moment would
  // find its new connection broken by the close and end; the close alone
  // drops the client and the instance together.
  CloseHandle(pipe);
}

}  // namespace harlune
