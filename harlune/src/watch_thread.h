// The watch thread of an application process: it waits on the control pipe
// of the spooler side for "RUN" and starts the send-dialog program (or the
// job-type dialog) in the user's session.
#pragma once

#include <memory>
#include <string>

#include "caddow/settings_records.h"
#include "pdev.h"
#include "platform/base/types.h"
#include "watch_backoff.h"

namespace harlune {

// DLGRUNARGS: the thread's arguments, made when a PDEV is enabled and owned
// by the thread from its start. The password of the user block is wiped
// when the block ends.
struct DLGRUNARGS {
  LONG simple_mode = 0;
  LONG job_type = 0;
  LONG submit_doc_list = 0;
  bool local_pipe = false;       // both pipes are on this machine
  DWORD http_port = 80;
  std::u16string program;        // the send-dialog program
  std::u16string server_name;    // the print server, empty for this machine
  std::u16string printer_name;   // the printer name for the program
  DWORD optional_function = 0;
  DRVUSERINFO user{};
  bool supported = false;        // the authentication library serves the printer
  std::u16string address;        // this machine's IPv4 address

  DLGRUNARGS() = default;
  DLGRUNARGS(const DLGRUNARGS&) = default;
  DLGRUNARGS& operator=(const DLGRUNARGS&) = default;
  ~DLGRUNARGS();
};

// What the thread needs of this machine and its session; the defaults are
// the real ones, tests put their own in.
struct WatchThreadHost {
  // This machine's IPv4 address and computer name; false ends the thread.
  bool (*machine_ids)(std::u16string& address, std::u16string& computer_name);
  // Refreshes the user block and the supported flag of the printer.
  void (*refresh_user)(DLGRUNARGS& arguments);
};
const WatchThreadHost& DefaultWatchThreadHost();

// The watch thread's arguments for `pdev` of the queue `printer` (opened
// with OpenPrinterForDialog); null when the send-dialog program cannot be
// found. The print server is the PDEV's server name, from "R|" on with those
// two characters as two backslashes (empty when longer than 127
// characters); both pipes are this machine's when the queue is a
// connection to a print server that does not despool EMF itself.
std::unique_ptr<DLGRUNARGS> MakeDlgRunArgs(const PDEV& pdev, HANDLE printer);

// StartDlgRunThread: at the end of DrvEnablePDEV in an application process:
// ends the watch thread this process already runs, if any, and starts one
// for the PDEV's queue.
void StartDlgRunThread(const PDEV& pdev);

// DlgRunThread: the thread's body; returns when the thread ends ("THREAD
// EXIT", a failed read or write, or the connect pauses past their limit).
void DlgRunThread(DLGRUNARGS arguments, const WatchThreadHost& host);

}  // namespace harlune
