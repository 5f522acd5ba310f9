// Brimlet: the page-image and PJL library.
//
// A print job goes through three calls: InitializeImage opens it with the
// caller's spool callback, XChgImage takes one rendered sheet (a page record,
// brimlet/page_record.h) at a time, encodes it and puts it with its PJL lines
// into the job stream, and TerminateImage ends the stream and returns the job
// digest. The stream reaches the caller only through the spool callback.
//
// The job is process-wide: one job at a time per process, driven from one
// thread. Every export reports failure through its result (and the last
// error where said); none throws.
#pragma once

#include "brimlet/page_record.h"
#include "platform/base/last_error.h"
#include "platform/base/types.h"

#ifndef BRIMLET_API
#define BRIMLET_API __attribute__((visibility("default")))
#endif

extern "C" {

// The caller's spool callback: consumes `dwSize` bytes at `lpData` before it
// returns (the library clears and reuses them). `PrtDev` is the handle the
// caller gave InitializeImage.
using SpoolProc = void (*)(HANDLE PrtDev, LPVOID lpData, DWORD dwSize);

// ---- Page image exchange ----

// Opens a job. A job already open stays open (its name, callback and handle
// are kept) and only its current page is dropped. TRUE when the job is open.
BRIMLET_API BOOL WINAPI InitializeImage(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev);
// Takes one sheet: `length` bytes at `record` (702 bytes of prefix, then the
// rows). Nonzero when the page went into the stream (the size of the first
// page's encoded data for the first page, TRUE for later pages); 0 when the
// page was only stored (TIFF-file output) or on failure (ERROR_INVALID_PARAMETER
// for a record whose lengths do not add up or when no job is open).
BRIMLET_API DWORD WINAPI XChgImage(LPBYTE record, DWORD length);
// Ends the job: the end of the stream goes out, every job record and
// temporary file is freed. With a digest buffer (at least 65 characters) the
// job digest is returned in it. FALSE with ERROR_INVALID_PARAMETER when no
// job is open.
BRIMLET_API BOOL WINAPI TerminateImage(LPWSTR digest);

// ---- The PJL job stream ----

BRIMLET_API BOOL WINAPI InitPjlCmd(LPCWSTR document_name, SpoolProc spool, HANDLE PrtDev);
BRIMLET_API void WINAPI EndPjlCmd();
// Writes the job header block (first page of a job only) and the page lines
// for one page; may correct `header->Angle` in place. `gdix` nonzero makes the
// device kind GDIX.
BRIMLET_API BOOL WINAPI SetPjlCmd(PageInfo* info, PageHeader* header, BOOL gdix);
BRIMLET_API void WINAPI ClearPjlCmd();
// The lines in front of a page data block of `length` bytes.
BRIMLET_API BOOL WINAPI SetPjlCmdHeader(DWORD length);
BRIMLET_API BOOL WINAPI SetPjlCmdEnd();
// Stores a copy of a fax parameter block for the next fax job header block.
BRIMLET_API BOOL WINAPI SetPjlFaxCmd(const BYTE* block, DWORD length);
// The job counter behind FAXSERVERID.
BRIMLET_API LONG WINAPI GetServiceNo();
// The number of characters the format yields with its arguments (%d %x %X: a
// 32-bit integer, %c a 16-bit character, %s a wide string, %f a double, with
// their flags and widths); used to size buffers.
BRIMLET_API int WINAPIV CalcPri(LPCWSTR format, ...);

// ---- The job digest ----

// The digest over `data_length` in `out`: at most `size` characters and a
// terminator, so `out` holds `size` + 1 characters (the job's 64 and 65).
// FALSE with the buffer untouched when the length is below 2; FALSE with an
// empty text when no digest could be made, so no stale digest is ever read.
BRIMLET_API BOOL WINAPI GetDigest2(LPWSTR out, DWORD size, DWORD data_length);
// The same in ANSI, `out` again holding `size` + 1 bytes; FALSE (the buffer
// as it was) when the password codec is missing or fails.
BRIMLET_API BOOL WINAPI GetDigestA2(LPSTR out, DWORD size, DWORD data_length);
}
