// Printer data: Get/Set/DeletePrinterDataW and their Ex forms. The plain
// calls work on the key "PrinterDriverData", as on Windows, so both forms
// see the same values there.
#include <cstring>
#include <string_view>

#include "errno_map.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"
#include "spooler_calls.h"
#include "spooler_handles.h"

namespace platform::internal::spooler {
namespace {

constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";
// Windows bounds a value only by memory; the store bounds it so one caller
// cannot bloat a database every process shares.
constexpr DWORD kMaxValueBytes = DWORD{16} << 20;

DWORD GetData(HANDLE printer, std::u16string_view key, std::u16string_view name, LPDWORD type, LPBYTE data,
              DWORD size, LPDWORD needed) {
  if (!needed || key.empty()) return ERROR_INVALID_PARAMETER;
  auto handle = LookupQueueHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  PrinterDataRow row;
  DWORD code = WithStore(Access::kRead, [&](Store& store) { return store.ReadData(handle->printer_id, key, name, &row); });
  if (code != ERROR_SUCCESS) return code;
  *needed = static_cast<DWORD>(row.data.size());
  if (type) *type = row.type;
  if (size < row.data.size() || (!data && !row.data.empty())) return ERROR_MORE_DATA;
  if (!row.data.empty()) std::memcpy(data, row.data.data(), row.data.size());
  return ERROR_SUCCESS;
}

DWORD SetData(HANDLE printer, std::u16string_view key, std::u16string_view name, DWORD type, const BYTE* data,
              DWORD size) {
  if (key.empty() || (!data && size != 0) || size > kMaxValueBytes) return ERROR_INVALID_PARAMETER;
  auto handle = LookupQueueHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->granted & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  std::span<const BYTE> bytes(data, data ? size : 0);
  return WithStore(Access::kWrite, [&](Store& store) {
    // A printer deleted since the handle was opened takes no more data.
    PrinterRow row;
    if (DWORD code = store.GetPrinter(handle->printer_id, &row); code != ERROR_SUCCESS) return code;
    return store.WriteData(handle->printer_id, key, name, type, bytes);
  });
}

DWORD DeleteData(HANDLE printer, std::u16string_view key, std::u16string_view name) {
  if (key.empty()) return ERROR_INVALID_PARAMETER;
  auto handle = LookupQueueHandle(printer);
  if (!handle) return ERROR_INVALID_HANDLE;
  if (!(handle->granted & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  return WithStore(Access::kWrite, [&](Store& store) { return store.DeleteData(handle->printer_id, key, name); });
}

}  // namespace
}  // namespace platform::internal::spooler

using platform::WideView;
using platform::internal::GuardExport;
using namespace platform::internal::spooler;

extern "C" {

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY},
                     [&] { return GetData(hPrinter, kDriverDataKey, WideView(pValueName), pType, pData, nSize, pcbNeeded); });
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY},
                     [&] { return SetData(hPrinter, kDriverDataKey, WideView(pValueName), Type, pData, cbData); });
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY},
                     [&] { return DeleteData(hPrinter, kDriverDataKey, WideView(pValueName)); });
}

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [&] {
    return GetData(hPrinter, WideView(pKeyName), WideView(pValueName), pType, pData, nSize, pcbNeeded);
  });
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY},
                     [&] { return SetData(hPrinter, WideView(pKeyName), WideView(pValueName), Type, pData, cbData); });
}

DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY},
                     [&] { return DeleteData(hPrinter, WideView(pKeyName), WideView(pValueName)); });
}

}  // extern "C"
