#include "driver_common/printer_config.h"

#include <string_view>

#include "driver_common/driver_config.h"
#include "driver_common/printer_handle.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/module.h"
#include "platform/registry.h"
#include "platform/shell/os_version.h"
#include "platform/spooler/spooler.h"

namespace driver_common {
namespace {

// A printer-data DWORD that exists with exactly the REG_DWORD shape.
bool ReadPrinterDword(HANDLE printer, LPCWSTR name, DWORD* value) {
  DWORD type = 0;
  DWORD needed = 0;
  DWORD data = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&data),
                                 sizeof(data), &needed);
  if (status != ERROR_SUCCESS || type != REG_DWORD || needed != sizeof(DWORD)) return false;
  *value = data;
  return true;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && platform::EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

BOOL SetProfileIndex(HANDLE printer, int index) {
  int count = GetMultiDeviceCount();
  if (printer == nullptr || count <= 0 || index < 0 || index >= count) return FALSE;
  DWORD value = static_cast<DWORD>(index);
  return SetPrinterDataW(printer, const_cast<LPWSTR>(u"ProfileIndex"), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                         sizeof(value)) == ERROR_SUCCESS;
}

int GetProfileIndex(HANDLE printer) {
  DWORD value = 0;
  if (printer == nullptr || !ReadPrinterDword(printer, u"ProfileIndex", &value)) return -1;
  return static_cast<int>(value);
}

BOOL IsDefaultSSL(LPCWSTR printer_name) {
  if (printer_name == nullptr) return TRUE;
  ScopedPrinter printer(printer_name, PRINTER_ACCESS_USE);
  DWORD value = 1;
  if (!printer.is_open() || !ReadPrinterDword(printer.get(), u"DefaultSSL", &value)) return TRUE;
  return value != 0 ? TRUE : FALSE;
}

BOOL GetConfiguredPort(HANDLE printer, LPWSTR port) {
  if (printer == nullptr || port == nullptr) return FALSE;
  constexpr DWORD kCapacity = 256;  // characters, with the terminator
  WCHAR text[kCapacity + 1] = {};
  DWORD type = 0;
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(u"ConfiguratedPort"), &type,
                                 reinterpret_cast<LPBYTE>(text), sizeof(WCHAR) * kCapacity, &needed);
  if (status != ERROR_SUCCESS || type != REG_SZ) return FALSE;
  std::u16string_view value(text, needed / sizeof(WCHAR));
  if (std::size_t end = value.find(u'\0'); end != std::u16string_view::npos) value = value.substr(0, end);
  if (value.size() >= kCapacity) return FALSE;
  value.copy(port, value.size());
  port[value.size()] = u'\0';
  return TRUE;
}

BOOL GetOptionalFunction(HANDLE printer, DWORD* value) {
  if (printer == nullptr || value == nullptr) return FALSE;
  return ReadPrinterDword(printer, u"OptionalFunction", value) ? TRUE : FALSE;
}

BOOL IsLocalPortKind(HANDLE printer) {
  auto info = ReadPrinterInfo2(printer);
  if (!info || info->info().pPortName == nullptr) return TRUE;
  std::u16string_view port = platform::WideView(info->info().pPortName);
  if (StartsWithIgnoringCase(port, u"http://") || port.starts_with(u"\\\\") ||
      platform::EqualsIgnoreAsciiCase(port, u"FILE:")) {
    return FALSE;
  }
  return TRUE;
}

BOOL IsWow64System() {
  // A kernel32 that had to be loaded here is freed again on every path.
  HMODULE kernel = GetModuleHandleW(u"kernel32");
  HMODULE loaded = kernel == nullptr ? LoadLibraryW(u"kernel32") : nullptr;
  if (kernel == nullptr) kernel = loaded;
  if (kernel == nullptr) return FALSE;
  using Proc = UINT (*)(LPWSTR, UINT);
  auto get_folder = reinterpret_cast<Proc>(GetProcAddress(kernel, "GetSystemWow64DirectoryW"));
  WCHAR folder[MAX_PATH] = {};
  UINT length = get_folder != nullptr ? get_folder(folder, MAX_PATH) : 0;
  if (loaded != nullptr) FreeLibrary(loaded);
  if (length == 0 || length >= MAX_PATH) return FALSE;
  return std::u16string_view(folder, length).find(u"SysWOW64") != std::u16string_view::npos ? TRUE : FALSE;
}

DWORD GetOSKind() {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  if (IsWow64System()) return version.dwMajorVersion <= 5 ? 3 : 4;
  if (version.dwMajorVersion >= 6) return 2;
  if (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1) return 1;
  return 0;
}

}  // namespace driver_common
