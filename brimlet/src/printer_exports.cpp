// The printer helpers the client programs share: the driver's folder, a
// library loaded from it, and one printer-data value.
#include <algorithm>
#include <cstring>
#include <string>

#include "brimlet/utilities.h"
#include "platform/base/path.h"
#include "platform/base/unicode.h"
#include "platform/kernel/module.h"
#include "platform/shell/shell_folders.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/spooler_record.h"

namespace {

// The printer opened for reading; closes itself.
class OpenedPrinter {
 public:
  explicit OpenedPrinter(LPCWSTR name) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (name != nullptr && !OpenPrinterW(const_cast<LPWSTR>(name), &handle_, &defaults)) handle_ = nullptr;
  }
  ~OpenedPrinter() {
    if (handle_ != nullptr) ClosePrinter(handle_);
  }
  OpenedPrinter(const OpenedPrinter&) = delete;
  OpenedPrinter& operator=(const OpenedPrinter&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// The folder of the driver file.
std::u16string DriverFolder(LPCWSTR printer_name) {
  OpenedPrinter printer(printer_name);
  if (printer.get() == nullptr) return {};
  auto driver = platform::ReadSpoolerRecord<DRIVER_INFO_2W>([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
    return GetPrinterDriverW(printer.get(), nullptr, 2, buffer, size, needed);
  });
  if (!driver || driver->info().pDriverPath == nullptr) return {};
  return std::u16string(platform::SplitPath(platform::WideView(driver->info().pDriverPath)).folder);
}

}  // namespace

extern "C" BOOL WINAPI pridrvGetPrinterDriverFolder(LPCWSTR printer_name, LPWSTR out) {
  if (out == nullptr) return FALSE;
  std::fill_n(out, MAX_PATH, u'\0');
  std::u16string folder = DriverFolder(printer_name);
  if (folder.empty()) return FALSE;
  if (folder.back() != u'/') folder.push_back(u'/');
  if (folder.size() >= MAX_PATH) return FALSE;
  std::copy(folder.begin(), folder.end(), out);
  return TRUE;
}

extern "C" HMODULE WINAPI pridrvLoadLibrary(LPCWSTR printer_name, LPCWSTR file_name) {
  if (file_name == nullptr || *file_name == u'\0') return nullptr;
  std::u16string folder = DriverFolder(printer_name);
  if (folder.empty()) {
    WCHAR system[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folder.assign(system, length);
  }
  if (folder.empty()) return LoadLibraryW(file_name);
  return LoadLibraryW(platform::AppendPath(folder, platform::WideView(file_name)).c_str());
}

extern "C" BOOL WINAPI pridrvGetPrinterGUID(LPCWSTR printer_name, LPCWSTR value_name, LPBYTE out) {
  if (out == nullptr || value_name == nullptr) return FALSE;
  std::memset(out, 0, 64);
  OpenedPrinter printer(printer_name);
  if (printer.get() == nullptr) return FALSE;
  DWORD type = 0;
  DWORD needed = 0;
  // Room for the value and the zero character behind it.
  constexpr DWORD kValueRoom = kPrinterValueOutputBytes - sizeof(WCHAR);
  if (GetPrinterDataW(printer.get(), const_cast<LPWSTR>(value_name), &type, out, kValueRoom, &needed) !=
      ERROR_SUCCESS) {
    std::memset(out, 0, 64);
    return FALSE;
  }
  out[needed] = 0;
  out[needed + 1] = 0;
  return TRUE;
}
