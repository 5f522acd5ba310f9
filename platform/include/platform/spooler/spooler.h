// The print spooler (winspool subset): printers, ports, drivers, printer
// data, the TCP/IP port monitor's XCV channel, and jobs.
//
// Everything lives in <root>/spooler.db (shared by every process of the
// machine, each change one transaction) and in spool files in <root>/spool/
// (0600, made exclusively, never through a link). Calls run in the caller's
// process and on its thread; a job is delivered by EndDocPrinter itself.
//
// Records with pointers (PRINTER_INFO_2W and the like) are in-process
// records: a call packs the fixed parts of its records at the start of the
// caller's buffer and every string, DEVMODE and security descriptor they
// point to behind them, inside the same buffer. Windows' two-call protocol:
// a null or short buffer gives FALSE with ERROR_INSUFFICIENT_BUFFER and the
// size needed in *pcbNeeded (a null buffer with a nonzero size:
// ERROR_INVALID_USER_BUFFER).
//
// Names. Printer, port and driver names match ignoring case. A printer is
// named by its name, by \\<this computer>\name, or (a connection, a cached
// queue of another server) by \\server\name. The computer's name is
// machine.ini's ComputerName.
//
// Access. Each printer has a self-relative security descriptor; OpenPrinterW
// checks the desired access against it for the calling thread's identity
// (security.h) and the handle keeps what was granted. Changing a printer or
// its data needs PRINTER_ACCESS_ADMINISTER on the handle; adding printers,
// drivers and ports needs an administrator.
#pragma once

#include <string_view>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/security/security.h"
#include "platform/spooler/devmode.h"

// ---- Access rights ----

inline constexpr ACCESS_MASK SERVER_ACCESS_ADMINISTER = 0x00000001;
inline constexpr ACCESS_MASK SERVER_ACCESS_ENUMERATE = 0x00000002;
inline constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
inline constexpr ACCESS_MASK JOB_ACCESS_ADMINISTER = 0x00000010;
inline constexpr ACCESS_MASK JOB_ACCESS_READ = 0x00000020;

inline constexpr ACCESS_MASK SERVER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;
inline constexpr ACCESS_MASK SERVER_READ = STANDARD_RIGHTS_READ | SERVER_ACCESS_ENUMERATE;
inline constexpr ACCESS_MASK SERVER_WRITE = STANDARD_RIGHTS_WRITE | SERVER_ACCESS_ADMINISTER | SERVER_ACCESS_ENUMERATE;
inline constexpr ACCESS_MASK SERVER_EXECUTE = STANDARD_RIGHTS_EXECUTE | SERVER_ACCESS_ENUMERATE;
inline constexpr ACCESS_MASK PRINTER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;
inline constexpr ACCESS_MASK PRINTER_READ = STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE;
inline constexpr ACCESS_MASK PRINTER_WRITE = STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE;
inline constexpr ACCESS_MASK PRINTER_EXECUTE = STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE;
inline constexpr ACCESS_MASK JOB_ALL_ACCESS = STANDARD_RIGHTS_REQUIRED | JOB_ACCESS_ADMINISTER | JOB_ACCESS_READ;
static_assert(PRINTER_ALL_ACCESS == 0xF000C && PRINTER_READ == 0x20008 && SERVER_ALL_ACCESS == 0xF0003);

// ---- Printer attributes, status and enumeration ----

inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x00000080;
inline constexpr DWORD PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;
inline constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
inline constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
inline constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
inline constexpr DWORD PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
inline constexpr DWORD PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
inline constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x00000004;

inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;

inline constexpr DWORD PORT_TYPE_WRITE = 0x0001;
inline constexpr DWORD PORT_TYPE_READ = 0x0002;
inline constexpr DWORD PORT_TYPE_REDIRECTED = 0x0004;
inline constexpr DWORD PORT_TYPE_NET_ATTACHED = 0x0008;

// ---- Jobs ----

inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
inline constexpr DWORD JOB_STATUS_PAPEROUT = 0x00000040;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;

// ---- Records ----

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
};
NORVANE_RECORD_SIZE(PRINTER_DEFAULTSW, 24);
NORVANE_RECORD_OFFSET(PRINTER_DEFAULTSW, pDevMode, 8);
NORVANE_RECORD_OFFSET(PRINTER_DEFAULTSW, DesiredAccess, 16);
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;

struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};
NORVANE_RECORD_SIZE(PRINTER_INFO_2W, 136);
NORVANE_RECORD_OFFSET(PRINTER_INFO_2W, pDevMode, 56);
NORVANE_RECORD_OFFSET(PRINTER_INFO_2W, pSecurityDescriptor, 96);
NORVANE_RECORD_OFFSET(PRINTER_INFO_2W, Attributes, 104);
NORVANE_RECORD_OFFSET(PRINTER_INFO_2W, Status, 124);
NORVANE_RECORD_OFFSET(PRINTER_INFO_2W, cJobs, 128);
using LPPRINTER_INFO_2W = PRINTER_INFO_2W*;

struct PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
};
NORVANE_RECORD_SIZE(PRINTER_INFO_4W, 24);
NORVANE_RECORD_OFFSET(PRINTER_INFO_4W, Attributes, 16);

struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};
NORVANE_RECORD_SIZE(DRIVER_INFO_2W, 48);
NORVANE_RECORD_OFFSET(DRIVER_INFO_2W, pName, 8);
NORVANE_RECORD_OFFSET(DRIVER_INFO_2W, pConfigFile, 40);

struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // multi-sz
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};
NORVANE_RECORD_SIZE(DRIVER_INFO_3W, 80);
NORVANE_RECORD_OFFSET(DRIVER_INFO_3W, pHelpFile, 48);
NORVANE_RECORD_OFFSET(DRIVER_INFO_3W, pDefaultDataType, 72);

struct PORT_INFO_1W {
  LPWSTR pName;
};
NORVANE_RECORD_SIZE(PORT_INFO_1W, 8);

struct PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
};
NORVANE_RECORD_SIZE(PORT_INFO_2W, 32);
NORVANE_RECORD_OFFSET(PORT_INFO_2W, fPortType, 24);

struct DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
};
NORVANE_RECORD_SIZE(DOC_INFO_1W, 24);

struct JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
};
NORVANE_RECORD_SIZE(JOB_INFO_1W, 96);
NORVANE_RECORD_OFFSET(JOB_INFO_1W, pPrinterName, 8);
NORVANE_RECORD_OFFSET(JOB_INFO_1W, Status, 56);
NORVANE_RECORD_OFFSET(JOB_INFO_1W, Submitted, 76);

struct JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
};
NORVANE_RECORD_SIZE(JOB_INFO_2W, 160);
NORVANE_RECORD_OFFSET(JOB_INFO_2W, pDevMode, 80);
NORVANE_RECORD_OFFSET(JOB_INFO_2W, Status, 104);
NORVANE_RECORD_OFFSET(JOB_INFO_2W, Size, 128);
NORVANE_RECORD_OFFSET(JOB_INFO_2W, Submitted, 132);
NORVANE_RECORD_OFFSET(JOB_INFO_2W, PagesPrinted, 152);

namespace platform {

// The names the spooler gives its port monitors and drivers' environment.
inline constexpr char16_t kTcpMonitorName[] = u"TCPMON.DLL";
inline constexpr char16_t kTcpPortDescription[] = u"Standard TCP/IP Port";
inline constexpr char16_t kLocalMonitorName[] = u"Local Port";
inline constexpr char16_t kFilePortName[] = u"FILE:";
inline constexpr char16_t kDriverEnvironment[] = u"Windows x64";
inline constexpr DWORD kDefaultRawPort = 9100;

// Port administration (what the port monitors' dialogs do on Windows), for
// the admin tool. Each needs an administrator (ERROR_ACCESS_DENIED).
//
// AddStandardTcpIpPort adds a standard TCP/IP port that sends jobs raw to
// host:port. ERROR_ALREADY_EXISTS for a port of that name,
// ERROR_INVALID_PARAMETER for an empty name or host, a name holding ',', or
// a port number outside 1..65535.
BOOL AddStandardTcpIpPort(std::u16string_view name, std::u16string_view host, DWORD port = kDefaultRawPort);
// AddLocalPort adds a local port whose name is an absolute file path: jobs
// printed to it are written into that file. ERROR_INVALID_NAME for a name
// that is not an absolute path, ERROR_ALREADY_EXISTS.
BOOL AddLocalPort(std::u16string_view path);
// DeletePortByName removes a port. ERROR_UNKNOWN_PORT when there is none,
// ERROR_BUSY while a printer uses it, ERROR_ACCESS_DENIED for "FILE:".
BOOL DeletePortByName(std::u16string_view name);

// Makes WritePrinter fail, for tests of its callers' error paths: once more
// than `after_bytes` bytes have been written (in this process, since the
// call), the next WritePrinter writes nothing and fails with `error`, and so
// does every later one. `error` 0 turns the failure off.
void SetWritePrinterFailureForTesting(DWORD after_bytes, DWORD error);

}  // namespace platform

extern "C" {

// ---- Opening printers ----

// OpenPrinterW opens a printer, the local server (a null or empty name, or
// \\<this computer>) or an XCV channel (",XcvPort <port>", ",XcvMonitor
// <monitor>", with or without \\<this computer>\ before them). A null
// pDefault or a zero DesiredAccess asks for PRINTER_ACCESS_USE (a printer)
// or SERVER_ACCESS_ENUMERATE (the server, XCV channels). pDefault->pDevMode
// is copied whole and becomes the DEVMODE of the handle's jobs.
// ERROR_INVALID_PRINTER_NAME for a name that names nothing here,
// ERROR_ACCESS_DENIED when the access is not granted.
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
// ClosePrinter closes any spooler handle. A job still open on it is
// abandoned (not delivered). ERROR_INVALID_HANDLE for anything else.
BOOL WINAPI ClosePrinter(HANDLE hPrinter);

// ---- Printers ----

// AddPrinterW adds a queue (level 2) and returns a handle to it with
// PRINTER_ALL_ACCESS. pPrinterName, pPortName and pDriverName are needed;
// the default DEVMODE is copied whole (dmSize + dmDriverExtra bytes). A
// non-empty pServerName makes a printer connection \\server\name. A new
// printer always gets the default descriptor (pSecurityDescriptor is not
// read: its length cannot be checked; SetNamedSecurityInfoW changes it). The driver's
// configuration file gets DrvPrinterEvent(PRINTER_EVENT_INITIALIZE, or
// PRINTER_EVENT_ADD_CONNECTION for a connection) once the printer exists.
// Failures: ERROR_PRINTER_ALREADY_EXISTS, ERROR_UNKNOWN_PRINTER_DRIVER,
// ERROR_UNKNOWN_PORT, ERROR_INVALID_PRINTER_NAME, ERROR_INVALID_LEVEL,
// ERROR_ACCESS_DENIED (not an administrator), ERROR_INVALID_NAME (pName
// names another server).
HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// DeletePrinter deletes the handle's printer with its data and its jobs,
// after DrvPrinterEvent(PRINTER_EVENT_DELETE, or _DELETE_CONNECTION). Needs
// DELETE or PRINTER_ACCESS_ADMINISTER on the handle.
BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// EnumPrintersW lists local queues (PRINTER_ENUM_LOCAL) and connections
// (PRINTER_ENUM_CONNECTIONS) at level 2 or 4.
BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned);
// GetPrinterW at level 2 or 4. pServerName is NULL for a local queue and
// \\server for a connection; pSecurityDescriptor is NULL unless the handle
// holds READ_CONTROL.
BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// SetPrinterW level 2 writes port, driver, share, comment, location,
// separator file, print processor, datatype, parameters, attributes,
// priorities, times and the default DEVMODE (pDevMode NULL keeps the old
// one); name, server, security descriptor and status stay. Needs
// PRINTER_ACCESS_ADMINISTER. Command must be 0.
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);

// ---- Drivers ----

// AddPrinterDriverW installs (or replaces) a driver, level 2 or 3. A file
// name without a folder is a file of the driver folder (<root>/drivers); the
// paths are stored full. pEnvironment NULL is "Windows x64".
BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
// GetPrinterDriverW: the handle's printer's driver, level 2 or 3.
BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded);

// ---- Ports ----

// EnumPortsW lists every port ("FILE:" first), level 1 or 2. pName NULL,
// empty or \\<this computer>; another server gives ERROR_INVALID_NAME.
BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPorts, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned);

// XcvDataW sends a command to the port monitor behind an XCV handle. The
// result says whether the command reached the monitor; *pdwStatus is the
// monitor's answer. "IPAddress" on a TCP/IP port answers its host text
// (UTF-16 with terminator): ERROR_SUCCESS, or ERROR_INSUFFICIENT_BUFFER with
// *pcbOutputNeeded; on any other port ERROR_INVALID_PARAMETER. Other
// commands: ERROR_INVALID_FUNCTION. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not an XCV handle.
BOOL WINAPI XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData, PBYTE pOutputData,
                     DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

// ---- Printer data ----
//
// Values of a printer, as its registry key holds them on Windows: names
// ignore case, the type and the exact bytes are kept. Results are Win32
// codes: ERROR_MORE_DATA (with *pcbNeeded and *pType) when nSize is short,
// ERROR_FILE_NOT_FOUND for a missing value, ERROR_ACCESS_DENIED for a change
// without PRINTER_ACCESS_ADMINISTER. The plain calls use the key
// "PrinterDriverData"; the Ex calls take the key.

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded);
DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded);
DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData);
DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);

// ---- Jobs ----

// StartDocPrinterW (level 1) makes a job and its spool file and returns the
// job id (0 on failure). The job is the document name, the account name,
// \\<this computer>, the datatype, the DEVMODE the handle was opened with
// (else the printer's default), and the time. pOutputFile sends the job to
// that file whatever the port; "FILE:" needs it (ERROR_INVALID_PARAMETER).
DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Page counting: StartPagePrinter counts a page of the handle's job.
BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
// WritePrinter appends to the job's spool file. ERROR_SPL_NO_STARTDOC
// without a job, ERROR_PRINT_CANCELLED once the job was cancelled.
BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// EndDocPrinter finishes the job and delivers it through the printer's port
// before it returns: a TCP/IP port gets the spool file's bytes on a new
// connection to host:port (30 s to connect, 30 s for each write to make
// progress), "FILE:" and pOutputFile write that file, a file-path port
// writes its file. A delivered job is removed with its spool file. A failed
// delivery is final: the job stays in the queue as its history, with
// JOB_STATUS_ERROR and the error as its status text (pStatus, "error N"),
// its spool file removed, and the call fails with the error. A job whose
// writer died (the process ended before EndDocPrinter was done) is
// recovered by the next process that opens the spooler: one still spooling
// is cancelled, one being delivered kept as failed with
// ERROR_PROCESS_ABORTED; their spool files are removed. A cancelled job is removed without
// delivery and the call fails with ERROR_PRINT_CANCELLED.
BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// AbortPrinter drops the handle's job and its spool file.
BOOL WINAPI AbortPrinter(HANDLE hPrinter);
// GetJobW and EnumJobsW at level 1 or 2; JOB_INFO_2W's pDevMode is the
// job's DEVMODE. An id that is not a job of the handle's printer:
// ERROR_INVALID_PARAMETER.
BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned);
// SetJobW level 0 with JOB_CONTROL_CANCEL or JOB_CONTROL_DELETE: a job still
// being written or delivered is marked JOB_STATUS_DELETING (its writer stops
// and removes it), any other is removed at once. Needs
// PRINTER_ACCESS_ADMINISTER or the job's own account.
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);

// ---- The spooler's identity ----

// RevertToPrinterSelf makes the calling thread act as the local system
// account and returns a token (a kernel handle) that remembers who it acted
// as before. ImpersonatePrinterClient gives the thread that identity back
// and closes the token; ERROR_INVALID_HANDLE for anything but such a token.
HANDLE WINAPI RevertToPrinterSelf();
BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);

}  // extern "C"
