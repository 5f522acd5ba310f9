// The four command lines the rendering plug-in writes for the send-dialog
// program. Each value is one argument quoted by the platform's command-line
// rules, so that the program reads back exactly that value and no printer
// name, user name or path can add an option; the program path is written
// as the program name, quoted where it needs it. Nothing when a line cannot
// be written so that it reads back the same (a quote in the program path).
#pragma once

#include <optional>
#include <string>

#include "platform/base/types.h"

namespace harlune {

// A: the send dialog (Simple Mode), started by the watch thread.
struct SendDialogLine {
  std::u16string program;
  std::u16string printer_name;
  std::u16string server_name;
  DWORD http_port = 80;
  bool local_pipe = false;
  DWORD optional_function = 0;
};
std::optional<std::u16string> SendDialogCommandLine(const SendDialogLine& line);

// B: the job-type dialog (JobType 4), started by the watch thread.
struct JobTypeDialogLine {
  std::u16string program;
  std::u16string user_name;
  LONG submit_doc_list = 0;
};
std::optional<std::u16string> JobTypeDialogCommandLine(const JobTypeDialogLine& line);

// C: the result notice, started after the job.
struct ResultNoticeLine {
  std::u16string program;
  std::u16string device_address;
  DWORD http_port = 80;
  std::u16string client_ip;
  LONG service_number = 0;
  LONG job_type = 0;
  LONG result_display = 0;
  std::u16string printer_name;
  UINT transmit_result_count = 0;
};
std::optional<std::u16string> ResultNoticeCommandLine(const ResultNoticeLine& line);

// D: the device's login page in a browser, started after the job; with a
// digest when the settings hold a user name.
struct BrowserLoginLine {
  std::u16string program;
  std::u16string browser;
  std::u16string device_address;
  DWORD http_port = 80;
  LONG service_number = 0;
  std::u16string client_ip;
  std::optional<std::u16string> digest;
};
std::optional<std::u16string> BrowserLoginCommandLine(const BrowserLoginLine& line);

}  // namespace harlune
