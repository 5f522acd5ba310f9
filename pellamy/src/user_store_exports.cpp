// The user store's exports in their ANSI and wide forms (the login that
// writes the store is login_exports.cpp).
#include <algorithm>
#include <vector>

#include "classlib/win_app.h"
#include "export_call.h"
#include "platform/base/code_page.h"
#include "platform/base/memory.h"
#include "text_convert.h"
#include "user_store.h"

namespace pellamy {
namespace {

BOOL GuardedGetUser(std::u16string_view printer_name, USERINFOW& user) {
  return Guarded(__LINE__, u"GetAuthenticationUserInfo", FALSE,
                 [&] { return GetAuthenticationUserInfo(printer_name, user); });
}

BOOL GuardedGetPassword(std::u16string_view printer_name, std::u16string_view user_name, LPWSTR buffer, DWORD bytes,
                        DWORD& needed) {
  return Guarded(__LINE__, u"GetUserPassword", FALSE,
                 [&] { return GetUserPassword(printer_name, user_name, buffer, bytes, needed); });
}

void GuardedDelete(std::u16string_view printer_name) {
  Guarded(__LINE__, u"DeleteAuthenticationUserInfo", 0, [&] {
    DeleteAuthenticationUserInfo(printer_name);
    return 0;
  });
}

BOOL GuardedOptionFlags(std::u16string_view printer_name, DWORD& flags) {
  return Guarded(__LINE__, u"GetAuthenticationUserOptionFlags", FALSE,
                 [&] { return GetAuthenticationUserOptionFlags(printer_name, flags); });
}

BOOL GuardedRecentTransfer(std::u16string_view printer_name, DWORD& setting) {
  return Guarded(__LINE__, u"GetRecentTransferSetting", FALSE,
                 [&] { return GetRecentTransferSetting(printer_name, setting); });
}

// The parameter error of the option-flag exports, which has a form of its own.
void OptionFlagsParameterError(int line, const void* printer_name, const void* flags) {
  // The pointers themselves are formatted as numbers, so a null argument shows as 0 in the log.
  LogErrorAt(line, platform::FormatWide(u"GetAuthenticationUserOptionFlags(%d, %08X) Parameter Error",
                                        static_cast<int>(reinterpret_cast<ULONG_PTR>(printer_name)),
                                        static_cast<UINT>(reinterpret_cast<ULONG_PTR>(flags))));
  SetLastError(AUTHERR_PARAMETER);
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;

extern "C" {

BOOL GetAuthenticationUserInfoW(LPCWSTR pPrinterName, PUSERINFOW pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetAuthenticationUserInfoW");
  // Both pointers are checked before any work; a null one never reaches the registry.
  if (pPrinterName == nullptr || pUserInfo == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  return call.End(pellamy::GuardedGetUser(pPrinterName, *pUserInfo));
}

BOOL GetAuthenticationUserInfoA(LPCSTR pPrinterName, PUSERINFOA pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetAuthenticationUserInfoA");
  // WideFromAnsi yields nullopt for a name it cannot use, which is reported as the same parameter
  // error as a null pointer.
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  if (!name || pUserInfo == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  USERINFOW wide{};
  const BOOL result = pellamy::GuardedGetUser(*name, wide);
  // The caller's ANSI record is written only on success and is otherwise left as it was.
  if (result) *pUserInfo = pellamy::AnsiUserInfo(wide);
  return call.End(result);
}

BOOL GetUserPasswordW(LPCWSTR pPrinterName, LPCWSTR pUserName, LPWSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserPasswordW");
  if (pPrinterName == nullptr || pUserName == nullptr || pcbNeeded == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  // A zero-byte buffer with a null pointer is allowed, so a caller can ask for the size only.
  if (cbBuffer != 0 && pBuffer == nullptr) {
    call.ParameterMatchingError(__LINE__);
    return FALSE;
  }
  // The wide form reports `needed` in bytes, while GetUserPasswordA reports characters.
  return call.End(pellamy::GuardedGetPassword(pPrinterName, pUserName, pBuffer, cbBuffer, *pcbNeeded));
}

// The wide work gets a buffer of (size + 1) characters; the caller's buffer
// gets the password in the ANSI code page with its terminator, and only when
// all of it fits. The characters needed are reported either way.
BOOL GetUserPasswordA(LPCSTR pPrinterName, LPCSTR pUserName, LPSTR pBuffer, DWORD cbBuffer, LPDWORD pcbNeeded) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"GetUserPasswordA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  const auto user = pellamy::WideFromAnsi(pUserName);
  if (!name || !user || pcbNeeded == nullptr) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  if (cbBuffer != 0 && pBuffer == nullptr) {
    call.ParameterMatchingError(__LINE__);
    return FALSE;
  }
  // For example, cbBuffer 10 gives 11 units, 22 bytes, so the wide work accepts a password of up
  // to 11 characters.
  std::vector<WCHAR> wide(static_cast<std::size_t>(cbBuffer) + 1, u'\0');
  DWORD needed = 0;
  BOOL result = pellamy::GuardedGetPassword(*name, *user, wide.data(),
                                            static_cast<DWORD>(wide.size() * sizeof(WCHAR)), needed);
  // A needed value of 0 means the password was never read, so the caller's count is left as it
  // was.
  if (needed != 0) *pcbNeeded = needed / sizeof(WCHAR);
  if (result) {
    const auto ansi = platform::WideToAnsi(std::u16string_view(wide.data(), needed / sizeof(WCHAR)));
    // Strictly less than, to leave room for the terminator. For example, a 3-byte ANSI password
    // needs cbBuffer of at least 4.
    if (ansi && ansi->size() < cbBuffer) {
      // Zero-filling the whole buffer first supplies the terminator after the copied bytes.
      std::fill_n(pBuffer, cbBuffer, '\0');
      std::copy(ansi->begin(), ansi->end(), pBuffer);
    } else {
      result = FALSE;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    // The ANSI copy of the password is wiped before the string is destroyed.
    if (ansi) SecureZeroMemory(const_cast<char*>(ansi->data()), ansi->size());
  }
  // Clears the wide clear text whatever the result, since the buffer may hold the password even on
  // failure.
  SecureZeroMemory(wide.data(), wide.size() * sizeof(WCHAR));
  return call.End(result);
}

void DeleteAuthenticationUserInfoW(LPCWSTR pPrinterName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"DeleteAuthenticationUserInfoW");
  if (pPrinterName == nullptr) {
    call.ParameterError(__LINE__);
    return;
  }
  pellamy::GuardedDelete(pPrinterName);
  call.End();
}

void DeleteAuthenticationUserInfoA(LPCSTR pPrinterName) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"DeleteAuthenticationUserInfoA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  if (!name) {
    call.ParameterError(__LINE__);
    return;
  }
  pellamy::GuardedDelete(*name);
  call.End();
}

BOOL GetAuthenticationUserOptionFlagsW(LPCWSTR pPrinterName, LPDWORD pdwFlags) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // These exports open no ExportCall and log parameter errors in their own format through
  // OptionFlagsParameterError.
  if (pPrinterName == nullptr || pdwFlags == nullptr) {
    pellamy::OptionFlagsParameterError(__LINE__, pPrinterName, pdwFlags);
    return FALSE;
  }
  return pellamy::GuardedOptionFlags(pPrinterName, *pdwFlags);
}

BOOL GetAuthenticationUserOptionFlagsA(LPCSTR pPrinterName, LPDWORD pdwFlags) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  if (!name || pdwFlags == nullptr) {
    pellamy::OptionFlagsParameterError(__LINE__, pPrinterName, pdwFlags);
    return FALSE;
  }
  return pellamy::GuardedOptionFlags(*name, *pdwFlags);
}

BOOL GetRecentTransferSettingW(LPCWSTR pPrinterName, LPDWORD pdwSetting) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // A null argument returns FALSE before the call is opened, so nothing is logged and the last
  // error is not set.
  if (pPrinterName == nullptr || pdwSetting == nullptr) return FALSE;
  ExportCall call(u"GetRecentTransferSettingW");
  return call.End(pellamy::GuardedRecentTransfer(pPrinterName, *pdwSetting));
}

BOOL GetRecentTransferSettingA(LPCSTR pPrinterName, LPDWORD pdwSetting) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pPrinterName == nullptr || pdwSetting == nullptr) return FALSE;
  ExportCall call(u"GetRecentTransferSettingA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  // An empty converted name is refused here, before the printer lookup runs.
  if (!name || name->empty()) return call.End(FALSE);
  return call.End(pellamy::GuardedRecentTransfer(*name, *pdwSetting));
}

}  // extern "C"
