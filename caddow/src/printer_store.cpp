#include "printer_store.h"

#include <cstring>

#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "module_state.h"
#include "platform/base/guid.h"
#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace caddow {
namespace {

constexpr DWORD kGuidTextLength = 38;
constexpr DWORD kGuidBufferBytes = 520;

}  // namespace

BOOL SetPrinterDataBlob(HANDLE printer, const void* data, DWORD byte_count, int kind) {
  driver_common::BlobNames names = driver_common::BlobValueNames(kind);
  if (printer == nullptr || names.size_value == nullptr || (data == nullptr && byte_count != 0)) return FALSE;
  DWORD size = byte_count;
  if (SetPrinterDataW(printer, const_cast<LPWSTR>(names.size_value), REG_DWORD, reinterpret_cast<LPBYTE>(&size),
                      sizeof(size)) != ERROR_SUCCESS) {
    return FALSE;
  }
  return SetPrinterDataW(printer, const_cast<LPWSTR>(names.data_value), REG_BINARY,
                         static_cast<LPBYTE>(const_cast<void*>(data)), byte_count) == ERROR_SUCCESS
             ? TRUE
             : FALSE;
}

DWORD WritePrinterGUID(LPCWSTR printer_name, LPCWSTR text, DWORD byte_count) {
  ModuleLockGuard lock;
  driver_common::ScopedPrinter printer(printer_name, PRINTER_ALL_ACCESS);
  if (!printer.is_open()) return GetLastError();
  return SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"PrinterGUID"), REG_SZ,
                         reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(text)), byte_count);
}

DWORD ReadPrinterGUID(LPCWSTR printer_name, LPWSTR buffer) {
  if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
  driver_common::ScopedPrinter printer(printer_name, PRINTER_ACCESS_USE);
  if (!printer.is_open()) return GetLastError();
  std::memset(buffer, 0, kGuidBufferBytes);
  DWORD type = 0;
  DWORD needed = 0;
  // One unit stays free, so what was read is always terminated.
  return GetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"PrinterGUID"), &type, reinterpret_cast<LPBYTE>(buffer),
                         kGuidBufferBytes - sizeof(WCHAR), &needed);
}

void EnsurePrinterGUID(LPCWSTR printer_name) {
  driver_common::ScopedPrinter printer(printer_name, PRINTER_ALL_ACCESS);
  if (!printer.is_open() || !driver_common::ReadPrinterInfo2(printer.get())) return;
  WCHAR existing[kGuidBufferBytes / sizeof(WCHAR)] = {};
  if (ReadPrinterGUID(printer_name, existing) == ERROR_SUCCESS) return;
  GUID guid{};
  if (CoCreateGuid(&guid) != S_OK) return;
  WCHAR text[kGuidTextLength + 1] = {};
  if (StringFromGUID2(guid, text, kGuidTextLength + 1) == 0) return;
  // Stored without its terminator, as the queue's readers expect.
  WritePrinterGUID(printer_name, text, kGuidTextLength * sizeof(WCHAR));
}

}  // namespace caddow
