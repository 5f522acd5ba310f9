// SetAuthenticationUserInfo in its ANSI and wide forms.
#include "classlib/win_app.h"
#include "export_call.h"
#include "login.h"
#include "platform/base/memory.h"
#include "text_convert.h"

namespace pellamy {
namespace {

// Keeps exceptions from crossing the library boundary: any exception thrown inside the login is
// logged and the call returns FALSE.
BOOL GuardedLogin(std::u16string_view printer_name, WORD port, BOOL ssl, const USERINFOW& user,
                  std::u16string_view password) {
  return Guarded(__LINE__, u"SetAuthenticationUserInfo", FALSE,
                 [&] { return SetAuthenticationUserInfo(printer_name, port, ssl, user, password); });
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;

extern "C" {

BOOL SetAuthenticationUserInfoW(LPCWSTR pPrinterName, WORD wPort, BOOL bSSL, const USERINFOW* pUserInfo,
                                LPCWSTR pPassword) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"SetAuthenticationUserInfoW");
  // A null argument or an empty user name is a parameter error: no end line is written, and the
  // last error is AUTHERR_PARAMETER.
  if (pPrinterName == nullptr || pUserInfo == nullptr || pPassword == nullptr ||
      pellamy::FieldText(pUserInfo->UserName).empty()) {
    call.ParameterError(__LINE__);
    return FALSE;
  }
  return call.End(pellamy::GuardedLogin(pPrinterName, wPort, bSSL, *pUserInfo, pPassword));
}

BOOL SetAuthenticationUserInfoA(LPCSTR pPrinterName, WORD wPort, BOOL bSSL, const USERINFOA* pUserInfo,
                                LPCSTR pPassword) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"SetAuthenticationUserInfoA");
  // The ANSI arguments are converted to wide text first; any conversion that gives nothing is a
  // parameter error, like a null user record.
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  auto password = pellamy::WideFromAnsi(pPassword);
  const auto user = pUserInfo ? pellamy::WideUserInfo(*pUserInfo) : std::nullopt;
  if (!name || !password || !user || pellamy::FieldText(user->UserName).empty()) {
    // The wide password copy is wiped on the error path too, before the export returns.
    if (password) SecureZeroMemory(password->data(), password->size() * sizeof(WCHAR));
    call.ParameterError(__LINE__);
    return FALSE;
  }
  const BOOL result = pellamy::GuardedLogin(*name, wPort, bSSL, *user, *password);
  // Wiped after the login and before the end line, whatever the result.
  SecureZeroMemory(password->data(), password->size() * sizeof(WCHAR));
  return call.End(result);
}

}  // extern "C"
