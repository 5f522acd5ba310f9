// Private temporary files.
//
// Temporary files go to the account's temp/ folder (<root>/users/<account>/temp,
// mode 0700, made on first use and refused when it is a link or another
// user's; see shell_folders.h) and are made exclusively: O_CREAT|O_EXCL|
// O_NOFOLLOW, mode 0600, so a name another process guessed and planted first
// (a file or a link) is never opened, only skipped. GetTempPathW names that
// folder whatever TMP or TEMP say: following them could put the files in a
// folder others can write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"
#include "platform/kernel/file_io.h"

namespace platform {

struct PrivateTempFile {
  HANDLE handle = INVALID_HANDLE_VALUE;  // GENERIC_READ | GENERIC_WRITE; the caller closes it
  std::u16string path;
  UINT number = 0;  // the unique number in the name
};

// Makes a new file in the account's temp folder, named as GetTempFileNameW
// names it ("<prefix><hex>.tmp", at most three characters of prefix), and opens
// it in the same step for reading and writing. `flags_and_attributes` are
// CreateFileW's (FILE_FLAG_DELETE_ON_CLOSE makes the file go with the handle).
// nullopt with the last error set.
std::optional<PrivateTempFile> CreatePrivateTempFile(std::u16string_view prefix, DWORD share_mode = FILE_SHARE_READ,
                                                     DWORD flags_and_attributes = FILE_ATTRIBUTE_TEMPORARY);

namespace internal {

// The search both calls make: tries "<folder>/<prefix><hex>.tmp" for each
// number from `first` on (1 to 0xFFFF, wrapping, never 0), skipping names that
// exist, and makes the first free one. The handle stays open when `keep_open`.
// nullopt with the last error set (ERROR_FILE_EXISTS when every number is taken).
std::optional<PrivateTempFile> CreateUniqueTempFile(std::u16string_view folder, std::u16string_view prefix,
                                                    UINT first, DWORD share_mode, DWORD flags_and_attributes,
                                                    bool keep_open);

}  // namespace internal
}  // namespace platform

extern "C" {

// The temporary folder with a trailing '/': its length, or the size needed
// including the terminator when nBufferLength is too short; 0 on failure.
DWORD WINAPI GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);

// Builds "<lpPathName>/<pre><uuuu>.tmp" into lpTempFileName (MAX_PATH
// characters): pre is at most the first three characters of lpPrefixString,
// uuuu the low 16 bits of the number in upper-case hex. A nonzero uUnique only
// builds the name and is returned. With uUnique 0 the call picks a number, makes
// the file exclusively (0600, see above), moving on to the next number while
// the name exists, closes it and returns the number. A path longer than
// MAX_PATH - 14 fails with ERROR_BUFFER_OVERFLOW, a missing folder with
// ERROR_DIRECTORY, a prefix holding '/' with ERROR_INVALID_NAME; the result is
// then 0.
UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);

}  // extern "C"
