// The control pipe "DorviskDlgRun_<machine id>" and the calls both of its
// sides share: the spooler side serves it, the watch thread opens it.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace harlune {

// Servers of both pipes: byte mode, 10 instances, 100 ms default time-out,
// any local account may connect.
inline constexpr DWORD kPipeMaxInstances = 10;
inline constexpr DWORD kPipeDefaultTimeoutMs = 100;

// Creates "\\.\pipe\<name>[_<suffix>]" and waits for one client in waits of
// 1000 ms, giving up after `steps` + 1 of them. The pipe connected to its
// client, or INVALID_HANDLE_VALUE (no client in time, or the pipe could not
// be made). No thread stays blocked after a give-up: a release client ends
// the pending connect.
HANDLE PipeServerCreate(std::u16string_view name, const char16_t* suffix, int steps);

// Opens "<server part>\pipe\<name>[_<suffix>]" as a client: "\\." for a null
// or empty server, the server as it is when it begins with two backslashes,
// else two backslashes and the server. Waits for a free instance while the
// pipe exists, and no longer than `stop` (an event, or null) stays
// unsignalled; INVALID_HANDLE_VALUE when the pipe does not exist or the stop
// came.
HANDLE PipeClientCreate(const char16_t* server, std::u16string_view name, const char16_t* suffix,
                        HANDLE stop = nullptr);

// Writes the word's UTF-16LE characters, no terminator, in one write.
BOOL PipeWrite(HANDLE pipe, std::u16string_view word);

// Which words a side of the control pipe can receive. Within each set no
// word begins another, so a word is complete as soon as its bytes are in.
enum class ControlPipeSide { kSpooler, kWatchThread };

// Reads the control pipe word by word. Words have no terminator and byte
// mode may hand two of them over in one read, or one in two reads, so the
// reader frames by the words its side can receive and keeps what follows a
// word for the next call. A text that is no word of the side is taken as
// one unknown word, at most the longest word's length.
class ControlPipeReader {
 public:
  ControlPipeReader(HANDLE pipe, ControlPipeSide side) : pipe_(pipe), side_(side) {}
  // The next word; FALSE when a read fails or the peer closes first.
  BOOL ReadWord(std::u16string& word);

 private:
  HANDLE pipe_;
  ControlPipeSide side_;
  std::u16string pending_;
  bool odd_byte_ = false;
  BYTE odd_ = 0;
};

// Reads the next word and tells whether it is `expected`.
BOOL PipeReadChk(ControlPipeReader& reader, std::u16string_view expected);

// FlushFileBuffers and CloseHandle, which drops the client with the
// instance; an invalid handle is ignored.
void PipeClose(HANDLE pipe);

}  // namespace harlune
