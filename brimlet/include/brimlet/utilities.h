// Brimlet's exported utilities: the small services the plug-ins and the send
// dialog share. Each is a plain function with a BOOL, count or pointer result;
// none keeps state between calls.
#pragma once

#include "brimlet/brimlet.h"
#include "platform/base/types.h"

extern "C" {

// ---- Memory from one heap ----

// Zero-filled memory, or null; released with kMemFree.
BRIMLET_API LPVOID WINAPI kMemAlloc(SIZE_T size);
// Frees *pointer and sets it to null; nothing for a null pointer.
BRIMLET_API void WINAPI kMemFree(LPVOID* pointer);

// ---- Folders and paths ----
//
// Paths are native paths: the separator is '/'.

// Creates the folder and every missing parent; TRUE when it exists afterwards.
BRIMLET_API BOOL WINAPI MakeFolder(LPCWSTR folder);
// The running program's folder (with a separator at its end, 260 characters),
// file name without extension (256) and extension with its dot (256); a null
// output is skipped. 0 on success.
BRIMLET_API DWORD WINAPI GetCurrentFolderAndModuleName(LPWSTR folder, LPWSTR name, LPWSTR extension);
// Appends a separator to a non-empty path in a 260-character buffer when its
// last character is not one. 0 on success or when nothing was needed; 1 for
// an empty path or one that has no room left.
BRIMLET_API DWORD WINAPI SetLastDelimiterW(LPWSTR path);
BRIMLET_API DWORD WINAPI SetLastDelimiterA(LPSTR path);
// The first `count` characters of `source` (all of it when shorter) into
// `destination`, which holds count + 1; returns destination.
BRIMLET_API LPSTR WINAPI strLeft(LPCSTR source, LPSTR destination, int count);
// The user's documents folder (ANSI, 260 characters), not created; TRUE on success.
BRIMLET_API BOOL WINAPI GetMyDocumentFolder(LPSTR out);
// The size of an existing file (its low 32 bits); 0 when it cannot be opened.
BRIMLET_API DWORD WINAPI GetFileDataLength(LPCWSTR path);

// ---- Code pages ----
//
// The ANSI code page is the machine's. Each returns what the system
// conversion returns: the characters (or bytes) written, the terminator
// included, 0 on failure.

BRIMLET_API int WINAPI UTF16toSJIS(LPCWSTR in, LPSTR out, int out_size);
BRIMLET_API int WINAPI SJIStoUTF16(LPCSTR in, LPWSTR out, int out_chars);
BRIMLET_API int WINAPI SJIStoUTF8(LPCSTR in, LPSTR out, int out_size);
BRIMLET_API int WINAPI UTF16toUTF8(LPCWSTR in, LPSTR out, int out_size);
BRIMLET_API int WINAPI UTF8toUTF16(LPCSTR in, LPWSTR out, int out_chars);

// ---- Libraries ----

// Loads a library from this library's own folder (from the system folder when
// that cannot be read); the module or null.
BRIMLET_API HMODULE WINAPI LoadLibraryMyF(LPCWSTR file_name);

// ---- Printers ----

// The folder of the printer's driver file, with a trailing separator, into
// `out` (260 characters, cleared first); TRUE on success.
BRIMLET_API BOOL WINAPI pridrvGetPrinterDriverFolder(LPCWSTR printer_name, LPWSTR out);
// Loads a library from the printer driver's folder; from the system folder
// when that folder cannot be had; by the bare name when neither is known.
BRIMLET_API HMODULE WINAPI pridrvLoadLibrary(LPCWSTR printer_name, LPCWSTR file_name);
// Reads the printer-data value `value_name` (any type) into `out` and puts a
// zero character behind it. The output is taken to be 128 bytes (the field
// its callers read it into): its first 64 bytes are cleared first, and a
// value that would not fit with its zero character is refused (FALSE).
BRIMLET_API BOOL WINAPI pridrvGetPrinterGUID(LPCWSTR printer_name, LPCWSTR value_name, LPBYTE out);
inline constexpr DWORD kPrinterValueOutputBytes = 128;

// ---- Access grant ----

// Gives `account_name` the rights `access` on an object: object ID 0 is a
// file or folder on an NTFS volume, 1 a printer. TRUE when the rights were
// given. EVERYONE (any case) is the world group, whatever the system's language.
BRIMLET_API BOOL WINAPI ModSec(LPCWSTR object_name, LPCWSTR account_name, DWORD access, DWORD object_id);

// ---- RC4 ----

// RC4 encryption of `data` (at most 32 bytes, without terminator) with a key
// derived from the MD5 hash of `key` by the base cryptographic provider; the
// encrypted bytes, as many as `data` has, into `out`. FALSE for longer data or
// when the provider fails.
BRIMLET_API BOOL WINAPI GetMD5(LPCSTR key, LPCSTR data, LPBYTE out);

// ---- Network addresses ----

// This computer's first IPv4 address as dotted text into `out` (16
// characters). The output is preset with "127.0.0.1" and keeps it (FALSE)
// when no address can be had.
BRIMLET_API BOOL WINAPI GetIPAdddress(LPSTR out);
// The same in UTF-16 (128 characters); on failure the output is cleared.
BRIMLET_API BOOL WINAPI GetIPAdddressW(LPWSTR out);
// The first IPv4 address of `host` (null or empty: this computer) into `out`
// (`out_chars` characters); FALSE, the output untouched, when it does not resolve.
BRIMLET_API BOOL WINAPI GetPCIPAddressW(LPCWSTR host, LPWSTR out, DWORD out_chars);
// The host name registered for an IPv4 address (a reverse lookup that must
// give a name, at most 255 characters); FALSE when there is none.
BRIMLET_API BOOL WINAPI IPtoPCNameW(LPCWSTR address, LPWSTR out, DWORD out_chars);
// Four groups of one or more decimal digits separated by single dots, and nothing else.
BRIMLET_API BOOL WINAPI ChkIPv4(LPCSTR text);
// Four groups of one to three decimal digits separated by single dots, and nothing else.
BRIMLET_API BOOL WINAPI ChkIPv4W(LPCWSTR text);

// ---- Programs in the console user's session, and the browser ----
//
// A caller that is the local system account (the spooler side) starts the
// program as the user logged on at the console, with that user's
// environment; any other caller starts it as itself. Command lines are
// parsed into arguments by CommandLineToArgvW's rules and never run through
// a shell. The started program is independent of the caller.

// Starts the command line (writable, as CreateProcessW takes it) in the
// console user's session; with `wait` nonzero, waits for its end. TRUE when
// it started (and, with wait, ended). The process handle is closed.
BRIMLET_API BOOL WINAPI LaunchProcess(LPWSTR command_line, BOOL wait);
// The same launch, handing out the new process's handle in *process (null on
// failure), which the caller waits on and closes. TRUE when it started.
BRIMLET_API BOOL WINAPI LaunchProcess_0(LPWSTR command_line, HANDLE* process);

// Starts `application` with the one `argument`, as "\"application\"
// \"argument\"", and brings its window to the front when it has one. For a
// path that names iexplore it first waits, up to 120 one-second tries on
// the platform's clock, for the device's page to show in a browser window.
BRIMLET_API void WINAPI LunchProcessActive(LPCWSTR application, LPCWSTR argument);
// The default browser's executable (of HKEY_CLASSES_ROOT\HTTP's command),
// in upper case and cut after ".EXE" when it has one, into `out` (260
// characters); TRUE when one was found.
BRIMLET_API BOOL WINAPI GetDefBrowser(LPWSTR out);
// The executable that opens files of `extension` (with or without its dot)
// into `out` (260 characters, cleared first); TRUE when one is registered. A
// null extension or "." alone gives FALSE.
BRIMLET_API BOOL WINAPI GetExecutable(LPCWSTR extension, LPWSTR out);
// Brings a window to the foreground. There are no windows on this system
// yet, so it answers FALSE with ERROR_INVALID_WINDOW_HANDLE for any handle.
BRIMLET_API BOOL WINAPI SetForegroundWindow2(HWND window);
}
