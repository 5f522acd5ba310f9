// The job's PJL command record: the stream being built, its spool buffer and
// what the page lines remember between pages.
//
// One record per process (g_pBkPjlCmd), alive from InitPjlCmd to EndPjlCmd.
// Text lines are formatted in UTF-16 and appended as UTF-8; page data is
// appended as it is. The buffer goes to the caller's SpoolProc when a page is
// complete, at the end of the job, or when an append would overflow it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>
#include <span>
#include <string>

#include "bk_log.h"
#include "brimlet/brimlet.h"
#include "platform/base/format.h"
#include "platform/base/unicode.h"

namespace brimlet {

// 100 MiB: about one page of the stream between two calls of the callback.
inline constexpr DWORD kDefaultSpoolBufferSize = 104857600;  // 0x6400000
inline constexpr std::size_t kDocumentNameChars = 256;
inline constexpr std::size_t kUserPasswordChars = 64;

// Device kinds, the index of the ENTER LANGUAGE word.
enum DeviceKind : LONG { kDeviceGdip = 0, kDeviceFax = 1, kDeviceTiffFile = 2, kDeviceGdix = 3 };

struct FaxBlock {
  DWORD used = 0;
  DWORD size = 0;
  BYTE* lpData = nullptr;
};

struct PjlCommandRecord {
  SHORT last_orient = -1;
  SHORT last_paper = -1;
  SHORT last_width = -1;
  SHORT last_height = -1;
  SHORT last_casset = -1;
  SHORT last_paper_type = -1;
  WCHAR document_name[kDocumentNameChars + 1] = {};
  LONG device_kind = kDeviceGdip;
  LONG simple_flag = 0;
  WCHAR cUserPassword[kUserPasswordChars + 1] = {};
  LONG page_counter = 0;
  BYTE* spool_data = nullptr;
  DWORD spool_used = 0;
  DWORD spool_size = 0;
  FaxBlock fax_block;
  SpoolProc lpfnSpool = nullptr;
  HANDLE PrtDev = nullptr;
  // The job's digest once made, with the password and key it was made from:
  // the DIGEST line and the digest TerminateImage returns are one value, and
  // each making is a deliberately slow derivation. Wiped with the record.
  std::string digest_password;
  std::string digest_key;
  std::string digest;
};

// The record of the open job, or null.
PjlCommandRecord* CurrentPjlRecord();

// InitPjlCmd with a spool buffer of `spool_size` bytes (tests make it small).
BOOL InitPjlCmdWithBufferSize(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev, DWORD spool_size);

// Appends bytes (out_binary): a block that does not fit flushes the buffer
// first; a block larger than the whole buffer goes straight to the callback.
BOOL AppendPjlBytes(std::span<const BYTE> bytes);
// Appends one line of text, converted to UTF-8 (out_text). FALSE without a record.
BOOL AppendPjlText(std::u16string_view text);

template <class... Args>
BOOL OutText(platform::WideFormatString<Args...> format, const Args&... args) {
  if (!CurrentPjlRecord()) {
    BkLog(u"//out_text End Error g_pBkPjlCmd==nul\n");
    return FALSE;
  }
  return AppendPjlText(platform::FormatWide(format, args...));
}

// Hands the used part of the buffer to the callback and empties it (FlushPjlCmd).
void FlushPjlCmd();
// Hands one block straight to the callback (SendSpool).
void SendSpool(std::span<const BYTE> bytes);

// Reads an encoded page file whole; nullopt when it cannot be read or is
// empty (an empty page file is an encoder failure, never a page).
std::optional<std::vector<BYTE>> LoadPageFile(LPCWSTR path);
// Appends one page data block (GDILENGTH, TIFDATA[ or PICDATA[, the bytes,
// "]"); the page counter moves on. The block's size, 0 without a record.
DWORD AppendPageDataBlock(std::span<const BYTE> data);
// Both in one (ReadFileSetPjlCmd): the size of the file, 0 on failure
// (nothing appended then).
DWORD ReadFileSetPjlCmd(LPCWSTR path);

// The process-wide job counter (ServiceID), raised by every job header block.
LONG NextServiceNo();

}  // namespace brimlet
