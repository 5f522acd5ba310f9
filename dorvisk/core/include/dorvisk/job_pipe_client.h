// The program's side of the job pipe: how every window that answers the job
// (the send view, the job-type dialog, the main frame's close) finds the pipe
// and what it writes there.
//
// Name: "\\" <server> "\pipe\norvanesvc" when the server name (/srv=) begins
// with two backslashes and /cpl= is 0, else the local "\\.\pipe\norvanesvc".
// The open waits at most 1000 ms for an instance and is not retried.
//
// Messages (each part its own write; no answer is read):
//   "Ok\r\n", the byte count in decimal and "\r\n", then the bytes in writes
//   of at most 4096; or the six bytes "Cancel".
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "classlib/cstring.h"
#include "platform/base/record.h"
#include "platform/base/types.h"

namespace dorvisk {

inline constexpr char16_t kLocalJobPipeName[] = u"\\\\.\\pipe\\norvanesvc";
inline constexpr DWORD kJobPipeWaitMs = 1000;
// The job pipe is made by the driver's spooler side, which can start after
// this program did; a pipe that does not exist yet is looked for again, every
// kJobPipeLookIntervalMs, until kJobPipeAppearMs have passed.
inline constexpr DWORD kJobPipeAppearMs = 60000;
inline constexpr DWORD kJobPipeLookIntervalMs = 50;
inline constexpr DWORD kJobPipeWritePiece = 4096;

std::u16string JobPipeName(const CString& server_name, WORD pipe_name_local_id);

// Waits for and opens the job pipe; INVALID_HANDLE_VALUE when none answers
// in time or the open fails. `tag` is the caller's log tag.
HANDLE CreateJobPipe(const char* tag, const CString& server_name, WORD pipe_name_local_id);
void TerminateJobPipe(const char* tag, HANDLE pipe);
// The main frame's open at its close: one wait of at most kJobPipeWaitMs for
// a free instance, no looking again for a pipe that is not there (after a
// finished job there is none, and the program's end must not wait for it).
HANDLE OpenFreeJobPipe(const char* tag, const std::u16string& name);

// Writes "Ok\r\n", the size line and the data; FALSE at the first failed
// write, after which nothing more is written.
BOOL WriteJobPipeMessage(const char* tag, HANDLE pipe, std::span<const BYTE> data);
// Writes "Cancel".
BOOL WriteJobPipeCancel(const char* tag, HANDLE pipe);

// Opens the pipe, writes the message or the cancel, closes. FALSE when the
// pipe could not be opened or a write failed.
BOOL SendJobPipeMessage(const char* tag, const CString& server_name, WORD pipe_name_local_id,
                        std::span<const BYTE> data);
BOOL SendJobPipeCancel(const char* tag, const CString& server_name, WORD pipe_name_local_id);

}  // namespace dorvisk

// The job-type dialog's answer: what the device does with this job.
#pragma pack(push, 1)
struct __TAG_JOBTYPE__ {
  BYTE JobType;        // 0 send, 1 user box, 2 shared box, 3 register as cover page
  BYTE SubmitDocList;  // 1: the device shows the list of sent documents
};
#pragma pack(pop)
NORVANE_RECORD_SIZE(__TAG_JOBTYPE__, 2);
NORVANE_RECORD_OFFSET(__TAG_JOBTYPE__, SubmitDocList, 1);
