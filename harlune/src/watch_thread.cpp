#include "watch_thread.h"

#include <atomic>
#include <memory>
#include <optional>

#include "brimlet/utilities.h"
#include "control_pipe.h"
#include "dialog_command_lines.h"
#include "dialog_paths.h"
#include "dialog_printer.h"
#include "driver_common/auth_bridges.h"
#include "driver_common/printer_config.h"
#include "job_state.h"
#include "pipe_words.h"
#include "platform/base/memory.h"
#include "platform/kernel/account.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/module.h"
#include "platform/kernel/named_pipe.h"
#include "platform/kernel/thread.h"
#include "platform/shell/system_info.h"
#include "platform/spooler/spooler.h"
#include "platform/kernel/sync.h"
#include "watch_thread_stop.h"

namespace harlune {

HINSTANCE ModuleInstance();  // driver_entry.cpp

namespace {

constexpr DWORD kAddressChars = 33;
constexpr DWORD kMaxModulePathChars = 4096;
constexpr DWORD kComputerNameChars = 31;
constexpr DWORD kStartAddressChars = 256;
constexpr std::size_t kServerNameLimit = 127;
constexpr int kReplacementSteps = 1;  // up to 2 s for the previous thread
constexpr char kJobPipeCancel[] = "Cancel";

bool RealMachineIds(std::u16string& address, std::u16string& computer_name) {
  WCHAR address_text[kAddressChars] = {};
  if (!GetPCIPAddressW(nullptr, address_text, kAddressChars)) return false;
  WCHAR computer[kComputerNameChars] = {};
  DWORD size = kComputerNameChars;
  if (!GetComputerNameW(computer, &size)) return false;
  address = address_text;
  computer_name = computer;
  return true;
}

void RealRefreshUser(DLGRUNARGS& arguments) {
  driver_common::GetAuthUserInfo(arguments.printer_name.c_str(), &arguments.user);
  arguments.supported = driver_common::IsAuthSupportedPrinter(arguments.printer_name.c_str()) != FALSE;
}

bool WriteRaw(HANDLE pipe, const void* bytes, DWORD size) {
  DWORD written = 0;
  return WriteFile(pipe, bytes, size, &written, nullptr) && written == size;
}

// The command line for "RUN", or nothing when the thread answers
// "SIMPLE NG" on the same connection.
std::optional<std::u16string> CommandLineFor(const DLGRUNARGS& a) {
  if (a.simple_mode == 1) {
    return SendDialogCommandLine(
        {a.program, a.printer_name, a.server_name, a.http_port, a.local_pipe, a.optional_function});
  }
  return JobTypeDialogCommandLine({a.program, std::u16string(a.user.User.UserName), a.submit_doc_list});
}

// After a program the thread started ends, a "Cancel" into the job pipe
// frees the spooler side when the program ended without writing. After a
// message the spooler side no longer serves the pipe, and the open fails.
void CancelJobPipe(const char16_t* server) {
  HANDLE pipe = PipeClientCreate(server, kJobPipeName, nullptr, WatchStopEvent());
  if (pipe == INVALID_HANDLE_VALUE) return;
  WriteRaw(pipe, kJobPipeCancel, sizeof kJobPipeCancel - 1);
  CloseHandle(pipe);
}

enum class AfterRun { kReconnect, kSameConnection, kEnd };

// "RUN": the Simple Mode check, the start of the program, and its end.
AfterRun Run(HANDLE pipe, const DLGRUNARGS& a, const char16_t* server) {
  if (WatchThreadsStopping()) return AfterRun::kEnd;
  if (a.simple_mode == 1) {
    const bool may = a.supported && a.user.User.UserName[0] != 0;
    if (!PipeWrite(pipe, may ? kWordSimpleOk : kWordSimpleNg)) return AfterRun::kEnd;
    if (!may) return AfterRun::kReconnect;
  } else if (a.job_type != 4) {
    return PipeWrite(pipe, kWordSimpleNg) ? AfterRun::kSameConnection : AfterRun::kEnd;
  }
  std::optional<std::u16string> line = CommandLineFor(a);
  HANDLE process = nullptr;
  if (!line || !LaunchProcess_0(line->data(), &process)) {
    return PipeWrite(pipe, kWordRunNg) ? AfterRun::kReconnect : AfterRun::kEnd;
  }
  bool told = PipeWrite(pipe, kWordRunOk);
  if (told) {
    // No time-out: the dialog stays open as long as the user wants, or
    // until this process ends. Then the program goes on by itself, and the
    // spooler side sees this process end.
    const HANDLE ends[2] = {process, WatchStopEvent()};
    if (WaitForMultipleObjects(2, ends, FALSE, INFINITE) == WAIT_OBJECT_0) {
      CancelJobPipe(server);
    } else {
      told = false;
    }
  }
  CloseHandle(process);
  return told ? AfterRun::kReconnect : AfterRun::kEnd;
}

// One connection: reads words until the connection is to be dropped.
AfterRun Serve(HANDLE pipe, const DLGRUNARGS& a, const char16_t* server) {
  ControlPipeReader reader(pipe, ControlPipeSide::kWatchThread);
  for (;;) {
    std::u16string word;
    if (!reader.ReadWord(word)) return AfterRun::kEnd;
    if (word == kWordRun) {
      const AfterRun after = Run(pipe, a, server);
      if (after != AfterRun::kSameConnection) return after;
    } else if (word == kWordThreadExit) {
      return AfterRun::kEnd;
    } else if (word == kWordConnectExit) {
      return AfterRun::kReconnect;
    } else if (word == kWordGetUserInfo) {
      // The user block goes only to the spooler of this machine.
      if (platform::IsNamedPipeServerLocalSystem(pipe) && !WriteRaw(pipe, &a.user, sizeof a.user)) {
        return AfterRun::kEnd;
      }
    }
    // Any other text ("NOT RUN" among them): read on.
  }
}

DWORD WINAPI WatchThreadEntry(LPVOID argument) {
  // NB: the thread owns its arguments from here on, also when it is told to
  // stop before it begins.
  std::unique_ptr<DLGRUNARGS> arguments(static_cast<DLGRUNARGS*>(argument));
  try {
    DlgRunThread(std::move(*arguments), DefaultWatchThreadHost());
  } catch (...) {
  }
  return 0;
}

// The server part of a PDEV's server name: from "R|" on, with those two
// characters as two backslashes; the name unchanged without them.
std::u16string ServerNameOf(const WCHAR* pdev_server) {
  std::u16string name(pdev_server);
  if (std::size_t at = name.find(u"R|"); at != std::u16string::npos) name = u"\\\\" + name.substr(at + 2);
  if (name.size() > kServerNameLimit) name.clear();
  return name;
}

// A watch thread outlives the PDEV and the device context, and with them
// the application's hold on the plug-in: the plug-in holds itself so that
// no unload pulls its code away from a running thread. The hold is never
// given back; the plug-in stays in an application process once it has had
// a watch thread.
void HoldPluginForWatchThreads() {
  static const bool held = [] {
    HINSTANCE module = ModuleInstance();
    if (module == nullptr) return false;  // linked in, not loaded
    WCHAR path[kMaxModulePathChars] = {};
    if (GetModuleFileNameW(module, path, kMaxModulePathChars) == 0) return false;
    return LoadLibraryW(path) != nullptr;
  }();
  (void)held;
}

}  // namespace

DLGRUNARGS::~DLGRUNARGS() { SecureZeroMemory(&user, sizeof user); }

const WatchThreadHost& DefaultWatchThreadHost() {
  static constexpr WatchThreadHost kHost{&RealMachineIds, &RealRefreshUser};
  return kHost;
}

void DlgRunThread(DLGRUNARGS arguments, const WatchThreadHost& host) {
  std::atomic<int>& count = JobState().watch_thread_count;
  ++count;
  std::u16string address;
  std::u16string computer_name;
  if (host.machine_ids(address, computer_name)) {
    if (!platform::IsLocalSystemAccount()) host.refresh_user(arguments);
    const char16_t* server = arguments.local_pipe ? nullptr : arguments.server_name.c_str();
    WatchConnectState state;
    while (!WatchThreadsStopping()) {
      HANDLE pipe = ConnectWithBackoff(
          state, address.c_str(), computer_name.c_str(),
          [&](const char16_t* suffix) {
            return PipeClientCreate(server, kControlPipeName, suffix, WatchStopEvent());
          },
          &WatchThreadPause);
      if (pipe == INVALID_HANDLE_VALUE) break;
      // The stop closes the connection under a read that waits on it.
      WatchedConnection connection(pipe);
      if (Serve(pipe, arguments, server) == AfterRun::kEnd) break;
    }
  }
  --count;
}

std::unique_ptr<DLGRUNARGS> MakeDlgRunArgs(const PDEV& pdev, HANDLE printer) {
  const DWORD os_kind = driver_common::GetOSKind();
  const bool has_server = pdev.server_name[0] != 0;
  std::optional<std::u16string> program = GetDialogExePath(printer);
  if (!program) return nullptr;
  auto arguments = std::make_unique<DLGRUNARGS>();
  DLGRUNARGS& a = *arguments;
  driver_common::GetOptionalFunction(pdev.printer, &a.optional_function);
  a.http_port = pdev.settings.Blocks.HttpPort != 0 ? static_cast<DWORD>(pdev.settings.Blocks.HttpPort) : 80;
  a.program = *program;
  a.server_name = ServerNameOf(pdev.server_name);
  a.printer_name = GetDialogPrinterName(printer).value_or(std::u16string(pdev.printer_name));
  a.local_pipe = has_server && (os_kind == 2 || os_kind == 4) && !IsEmfDespoolingActive(a.printer_name.c_str());
  a.simple_mode = pdev.settings.Blocks.SimpleMode;
  a.job_type = pdev.settings.Blocks.JobType;
  a.submit_doc_list = pdev.settings.Blocks.SubmitDocList;
  driver_common::GetAuthUserInfo(a.printer_name.c_str(), &a.user);
  a.supported = driver_common::IsAuthSupportedPrinter(a.printer_name.c_str()) != FALSE;
  WCHAR address[kStartAddressChars] = {};
  if (GetPCIPAddressW(nullptr, address, kStartAddressChars)) a.address = address;
  return arguments;
}

void StartDlgRunThread(const PDEV& pdev) {
  if (platform::IsLocalSystemAccount() || pdev.printer_name[0] == 0 || WatchThreadsStopping()) return;
  HANDLE printer = OpenPrinterForDialog(pdev.printer_name);
  if (printer == nullptr) return;
  std::unique_ptr<DLGRUNARGS> arguments = MakeDlgRunArgs(pdev, printer);
  if (!arguments) {
    ClosePrinter(printer);
    return;
  }
  const DLGRUNARGS& a = *arguments;

  // The previous watch thread of this process lets go of the control pipe.
  if (JobState().watch_thread_count > 0) {
    HANDLE previous = PipeServerCreate(kControlPipeName, a.address.c_str(), kReplacementSteps);
    if (previous != INVALID_HANDLE_VALUE) {
      PipeWrite(previous, kWordThreadExit);
      PipeClose(previous);
    }
  }
  HoldPluginForWatchThreads();
  if (StartWatchThread(&WatchThreadEntry, arguments.get())) arguments.release();  // the thread owns it now
  ClosePrinter(printer);
}

}  // namespace harlune
