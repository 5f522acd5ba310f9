// IsSupportedPrinter(Ex) and GetPrinterAddress in their ANSI and wide forms.
#include <algorithm>
#include <cstring>
#include <vector>

#include "classlib/win_app.h"
#include "platform/base/unicode.h"
#include "export_call.h"
#include "printer_address.h"
#include "printer_key.h"
#include "text_convert.h"

namespace pellamy {
namespace {

// A printer is supported when it opens and its device address can be
// worked out; `kind` gets the kind of port the address came through.
BOOL IsSupported(std::u16string_view printer_name, WORD* kind) {
  // The body runs through Guarded with this line, the operation's name and FALSE, and it sets the
  // last error it leaves on every path itself.
  return Guarded(__LINE__, u"IsSupportedPrinter", FALSE, [&]() -> BOOL {
    SetLastError(ERROR_SUCCESS);
    // `error` holds the code to hand back, so that it can be set once after the printer's scope
    // has closed.
    DWORD error = ERROR_SUCCESS;
    BOOL result = FALSE;
    {
      // The inner scope ends the printer's lifetime before `error` is restored below, so anything
      // its destruction does to the last error is overwritten.
      OpenedPrinter printer(printer_name);
      if (!printer.is_open()) {
        error = printer.open_error();
        // The same view fills both fields of the line.
        LogLine(u"IsSupportedPrinter pszPrinterName=%s, csPrinterName=%s\r\n", printer_name, printer_name);
        LogErrorAt(__LINE__, u"IsSupportedPrinter OpenPrinter() Error");
        LogLastError(error);
      } else {
        std::u16string address;
        // `kind` is passed through as it came: the plain exports give nullptr, and IsSupportedEx
        // gives its local.
        result = GetIPAddress(printer.get(), address, kind);
        // The code is read straight after GetIPAddress, before any logging, and it is kept on
        // success as well as on failure.
        error = GetLastError();
        if (!result) {
          LogErrorAt(__LINE__, u"IsSupportedPrinter GetIPAddress() Error");
          LogLastError(error);
        }
      }
    }
    SetLastError(error);
    return result;
  });
}

// The kind is tested only when the caller sets AUTHEX_CHECK_ADDRESS_KIND. With the flag set, a
// kind of 0x2 against accepted 0x1 gives FALSE. Without the flag the same printer gives TRUE.
BOOL IsSupportedEx(std::u16string_view printer_name, DWORD flags, WORD accepted_kinds) {
  WORD kind = 0;
  // A failed check keeps the last error that IsSupported set.
  if (!IsSupported(printer_name, &kind)) return FALSE;
  // A kind mismatch sets no error code of its own, so the last error stays as IsSupported left it.
  if ((flags & AUTHEX_CHECK_ADDRESS_KIND) != 0 && (kind & accepted_kinds) == 0) return FALSE;
  return TRUE;
}

// The address into `buffer` by the size rule: the bytes needed (NUL
// included) are always reported; a null buffer of size 0 only asks for
// them; a buffer too small gets nothing and the call fails.
BOOL GetAddress(std::u16string_view printer_name, LPWSTR buffer, DWORD buffer_bytes, DWORD& needed) {
  return Guarded(__LINE__, u"GetPrinterAddress", FALSE, [&]() -> BOOL {
    std::u16string address;
    DWORD error = ERROR_SUCCESS;
    BOOL found = FALSE;
    {
      OpenedPrinter printer(printer_name);
      if (!printer.is_open()) {
        error = printer.open_error();
        LogErrorAt(__LINE__, u"GetPrinterAddress OpenPrinter() Error");
        LogLastError(error);
      } else {
        // nullptr: the address's kind is not wanted here.
        found = GetIPAddress(printer.get(), address, nullptr);
        error = GetLastError();
        if (!found) {
          LogLine(u"GetIPAddress pszPrinterName=%s, csPrinterName=%s\r\n", printer_name, printer_name);
          LogErrorAt(__LINE__, u"GetPrinterAddress GetIPAddress() Error");
          LogLastError(error);
        }
      }
    }
    // The open or lookup error is handed back, and `needed` stays untouched, so a caller that
    // starts it at 0 can tell that no size was found.
    if (!found) {
      SetLastError(error);
      return FALSE;
    }
    needed = static_cast<DWORD>((address.size() + 1) * sizeof(WCHAR));
    SetLastError(ERROR_SUCCESS);
    // A null buffer is only a size request; the exports let it through only with a size of 0.
    if (buffer == nullptr) return TRUE;
    // `needed` is already set at this point, so a caller whose buffer is too small still learns
    // the size to retry with.
    if (buffer_bytes < needed) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // `needed` includes the terminator, so the copy ends with the NUL.
    std::memcpy(buffer, address.c_str(), needed);
    return TRUE;
  });
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;

extern "C" {

BOOL IsSupportedPrinterW(LPCWSTR pPrinterName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"IsSupportedPrinterW", false);
  pellamy::LogLine(u"IsSupportedPrinterW(%s) Start\r\n", platform::WideView(pPrinterName));
  // A null name fails before any printer is opened; the log line above has already printed it
  // through WideView.
  if (pPrinterName == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  return call.End(pellamy::IsSupported(pPrinterName, nullptr));
}

BOOL IsSupportedPrinterA(LPCSTR pPrinterName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"IsSupportedPrinterA", false);
  // A null name is logged as empty, so the format never reads a null pointer.
  pellamy::LogLine(u"IsSupportedPrinterA(%hs) Start\r\n", pPrinterName ? pPrinterName : "");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  // A name that does not convert is a parameter error, and the check never runs.
  if (!name) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  return call.End(pellamy::IsSupported(*name, nullptr));
}

BOOL IsSupportedPrinterExW(const AUTHENTICATE_EX* pRequest) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"IsSupportedPrinterExW");
  // Both the request and its name must be present. The name is read as wide text.
  if (pRequest == nullptr || pRequest->pPrinterName == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  return call.End(pellamy::IsSupportedEx(static_cast<LPCWSTR>(pRequest->pPrinterName), pRequest->dwFlags,
                                         pRequest->wAddressKinds));
}

BOOL IsSupportedPrinterExA(const AUTHENTICATE_EX* pRequest) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"IsSupportedPrinterExA");
  // A null request gives no name, and pRequest is never read.
  const auto name = pRequest ? pellamy::WideFromAnsi(static_cast<LPCSTR>(pRequest->pPrinterName)) : std::nullopt;
  if (!name) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  // The wide request the check reads: flags, name and kinds (it never reads
  // wSSLDisabled, which stays 0).
  AUTHENTICATE_EX wide{};
  wide.dwFlags = pRequest->dwFlags;
  // This points into `name`, which lives until the function returns.
  wide.pPrinterName = name->c_str();
  wide.wAddressKinds = pRequest->wAddressKinds;
  return call.End(pellamy::IsSupportedEx(*name, wide.dwFlags, wide.wAddressKinds));
}

BOOL GetPrinterAddressW(LPCWSTR pPrinterName, LPWSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetPrinterAddressW");
  // pcbNeeded is required even for a size request, because it is the only way the size comes back.
  if (pPrinterName == nullptr || pcbNeeded == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  // A size without a buffer is a mismatch, while a null buffer with a size of 0 asks only for the
  // size.
  if (cbBuffer != 0 && pBuffer == nullptr) {
    call.ParameterMatchingError(__LINE__);
    return FALSE;
  }
  DWORD needed = 0;
  const BOOL result = pellamy::GetAddress(pPrinterName, pBuffer, cbBuffer, needed);
  // `needed` stays 0 when no address was found, so the caller's value is then left as it was.
  if (needed != 0) *pcbNeeded = needed;
  return call.End(result);
}

BOOL GetPrinterAddressA(LPCSTR pPrinterName, LPSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetPrinterAddressA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  // The name must convert and pcbNeeded must be present, as in the wide form.
  if (!name || pcbNeeded == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  if (cbBuffer != 0 && pBuffer == nullptr) {
    call.ParameterMatchingError(__LINE__);
    return FALSE;
  }
  // A wide buffer of as many characters as the caller's has bytes.
  std::vector<WCHAR> wide(cbBuffer, u'\0');
  DWORD needed = 0;
  // A size of 0 passes a null buffer, so GetAddress only reports the size. Otherwise the wide
  // buffer has cbBuffer * 2 bytes: with cbBuffer 16, an address of up to 15 characters fits.
  const BOOL result = pellamy::GetAddress(*name, cbBuffer != 0 ? wide.data() : nullptr,
                                          static_cast<DWORD>(wide.size() * sizeof(WCHAR)), needed);
  // The wide byte count becomes a character count, NUL included, and is reported as the ANSI size:
  // 18 bytes gives 9.
  if (needed != 0) *pcbNeeded = needed / sizeof(WCHAR);
  if (result && pBuffer != nullptr) {
    // The last error from GetAddress is saved around the conversion, so the caller sees that error
    // and not the conversion's.
    const DWORD error = GetLastError();
    // The wide text is converted into the caller's cbBuffer bytes.
    pellamy::CopyAnsiIntoField(pellamy::FieldText(std::span<const WCHAR>(wide)), std::span<CHAR>(pBuffer, cbBuffer));
    SetLastError(error);
  }
  return call.End(result);
}

}  // extern "C"
