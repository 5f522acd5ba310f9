// The fax parameter block: the PJL lines of a fax job's report, file format,
// cover page and destinations, which the send dialog builds and the driver
// stores with SetPjlFaxCmd for the job's header block.
//
// Two passes of the same calls: with `lpData` null they only count bytes;
// after CreatePjlCmdFAXBuffer with the total, they append exactly that many.
#pragma once

#include "brimlet/brimlet.h"
#include "platform/base/record.h"
#include "platform/base/types.h"

#pragma pack(push, 4)
struct FaxPool {
  DWORD used;    // bytes of text in the buffer
  DWORD size;    // bytes allocated
  LPBYTE lpData;  // UTF-8 text, not terminated; null while only counting
};
#pragma pack(pop)
NORVANE_RECORD_SIZE(FaxPool, 16);
NORVANE_RECORD_OFFSET(FaxPool, size, 4);
NORVANE_RECORD_OFFSET(FaxPool, lpData, 8);

// One destination: zero-terminated UTF-16 fields at fixed places. For a group
// from the address book the group's member-ID list (at most 141 characters and
// a terminator) starts at the first byte and runs over the other fields.
struct __TAG_ADDRESSTABLE {
  WCHAR ID[9];
  WCHAR Address[51];
  WCHAR Company[51];
  WCHAR Name[31];
};
NORVANE_RECORD_SIZE(__TAG_ADDRESSTABLE, 284);
NORVANE_RECORD_OFFSET(__TAG_ADDRESSTABLE, Address, 18);
NORVANE_RECORD_OFFSET(__TAG_ADDRESSTABLE, Company, 120);
NORVANE_RECORD_OFFSET(__TAG_ADDRESSTABLE, Name, 222);

// Destination types of SetPjlCmdFAXParam.
inline constexpr int FAXPARAM_FAX = 0, FAXPARAM_TO = 1, FAXPARAM_CC = 2, FAXPARAM_BCC = 3;
inline constexpr int FAXPARAM_BOOK_FAX = 4, FAXPARAM_BOOK_TO = 5, FAXPARAM_BOOK_CC = 6, FAXPARAM_BOOK_BCC = 7;
// Flags of SetPjlCmdFAXParam.
inline constexpr DWORD FAXPARAM_FIRST_CALL = 0x1, FAXPARAM_LAST_CALL = 0x4;

extern "C" {
// Frees any buffer of the pool and allocates `size` zero-filled bytes; FALSE
// (both sizes 0) when that fails.
BRIMLET_API BOOL WINAPI CreatePjlCmdFAXBuffer(FaxPool* pool, DWORD size);
BRIMLET_API void WINAPI FreePjlCmdFAXBuffer(FaxPool* pool);
BRIMLET_API void WINAPI ClearPjlCmdFAXBuffer(FaxPool* pool);
// The report, file format and cover page lines; the bytes they take.
BRIMLET_API DWORD WINAPI SetPjlCmdFAX(FaxPool* pool, int report, int format, BOOL cover, int cover_number,
                                      LPCWSTR subject, LPCWSTR comment);
// Destination entries from records[*index] to records[count - 1] of one type,
// with the line start (FAXPARAM_FIRST_CALL) and end (FAXPARAM_LAST_CALL) as
// flagged; *index ends at count. The bytes they take; 0 for count 0.
BRIMLET_API DWORD WINAPI SetPjlCmdFAXParam(FaxPool* pool, int type, const __TAG_ADDRESSTABLE* records, int count,
                                           LONG* index, DWORD flags, BOOL names);
}
