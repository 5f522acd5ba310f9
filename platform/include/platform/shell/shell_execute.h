// ShellExecuteW: opening a file the way the shell does, for the one case the
// system has, starting a program.
//
// Only programs are opened (verb NULL or "open", any case): an ELF file or a
// script starting with "#!". The file is an absolute path, or a bare file
// name of the driver folder; a name ending in ".exe" that does not exist is
// tried without it, as programs have no extension here. A relative path with
// a folder is not looked for: the current folder is never searched, so a
// file planted there cannot be started.
//
// The program starts detached (process.h: reaped, never this process's
// child), straight from an argument list, never through a shell: argv[0] is
// the program's path and lpParameters is split into the later arguments by
// the rules of CommandLineToArgvW (command_line.h), so quoted parameters
// arrive as one argument each. lpDirectory, when given, is its working
// folder. hwnd and nShowCmd are accepted and ignored: there are no windows.
//
// The result is an HINSTANCE holding a number, as on Windows: above 32 on
// success, else one of the codes below, with the last error set to the
// matching Win32 code.
//
//   SE_ERR_FNF (2)           no such file (ERROR_FILE_NOT_FOUND), or a name
//                            too long for one (ERROR_FILENAME_EXCED_RANGE)
//   SE_ERR_PNF (3)           no such folder on the way (ERROR_PATH_NOT_FOUND),
//                            or a working folder that cannot be entered
//                            (ERROR_DIRECTORY)
//   SE_ERR_ACCESSDENIED (5)  a program that may not be run (ERROR_ACCESS_DENIED)
//   SE_ERR_OOM (8)           out of memory or processes (ERROR_NOT_ENOUGH_MEMORY)
//   ERROR_BAD_FORMAT (11)    a program the system cannot run (ERROR_BAD_EXE_FORMAT)
//   SE_ERR_SHARE (26)        a program file open for writing (ERROR_SHARING_VIOLATION)
//   SE_ERR_NOASSOC (31)      another verb, or a file that is no program: a
//                            document or a folder (ERROR_NO_ASSOCIATION)
//   0                        any other failure, "out of resources"
#pragma once

#include "platform/base/last_error.h"  // ERROR_BAD_FORMAT and the last-error codes above
#include "platform/base/types.h"

inline constexpr INT_PTR SE_ERR_FNF = 2;
inline constexpr INT_PTR SE_ERR_PNF = 3;
inline constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
inline constexpr INT_PTR SE_ERR_OOM = 8;
inline constexpr INT_PTR SE_ERR_SHARE = 26;
inline constexpr INT_PTR SE_ERR_NOASSOC = 31;

extern "C" {

HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd);

}  // extern "C"
