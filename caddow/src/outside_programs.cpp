// The two outside programs the property sheets touch: the port monitor's
// browser process, ended when a sheet closes, and the helper Lindrey, started
// when document settings are asked for without a user interface.
#include <string>

#include "platform/base/wide_string.h"
#include "platform/kernel/account.h"
#include "platform/kernel/process.h"
#include "platform/registry.h"
#include "platform/shell/shell_execute.h"
#include "platform/shell/shell_folders.h"
#include "platform/shell/system_info.h"
#include "printer_store.h"

namespace caddow {
namespace {

constexpr char16_t kMonitorKey[] = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Norvane Velnet Port Monitor";

}  // namespace

BOOL EndPortMonitorBrowser() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0;
  DWORD process_id = 0;
  DWORD size = sizeof(process_id);
  LSTATUS status = RegQueryValueExW(key, u"FaxIeExecProcessID", nullptr, &type, reinterpret_cast<LPBYTE>(&process_id),
                                    &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return FALSE;
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_id);
  if (process == nullptr) return FALSE;
  BOOL ended = TerminateProcess(process, 0);
  CloseHandle(process);
  return ended;
}

void StartLindrey() {
  WCHAR user[256] = {};
  DWORD length = 256;
  if (GetUserNameW(user, &length) && lstrcmpW(user, u"SYSTEM") == 0) return;
  WCHAR folder[MAX_PATH] = {};
  UINT folder_length = GetSystemDirectoryW(folder, MAX_PATH);
  if (folder_length == 0 || folder_length >= MAX_PATH) return;
  std::u16string program(folder, folder_length);
  program += u"/Lindrey.exe";
  ShellExecuteW(nullptr, u"open", program.c_str(), nullptr, nullptr, SW_HIDE);
}

}  // namespace caddow
