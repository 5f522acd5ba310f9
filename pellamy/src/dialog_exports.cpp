// OpenAuthenticationDialog(Ex) in their ANSI and wide forms: the parameter
// checks with their message box, and the login workflow behind them.
#include "classlib/win_app.h"
#include "error_box.h"
#include "export_call.h"
#include "login_workflow.h"
#include "platform/user/window.h"
#include "text_convert.h"

namespace pellamy {
namespace {

// A missing printer, or an owner that is no window (the login's dialogs
// need one), is an error the user is told of: the box, then 0.
BOOL RefuseWithBox(const ExportCall& call, int line, HWND owner) {
  // The parameter error is logged, and the box is owned by the caller's window only when that
  // handle is one.
  call.ParameterError(line);
  ShowFatalErrorBox(IsWindow(owner) ? owner : nullptr, AUTHERR_PARAMETER);
  // The error is set after the box is shown, so the box's own calls cannot replace it.
  SetLastError(AUTHERR_PARAMETER);
  return FALSE;
}

BOOL GuardedWorkflow(const LoginRequest& request, USERINFOW* user) {
  return Guarded(__LINE__, u"OpenAuthenticationDialog", FALSE, [&] { return RunLoginWorkflow(request, user); });
}

// The wide workflow for an ANSI caller: its record converted back field by
// field on success.
BOOL AnsiWorkflow(const LoginRequest& request, PUSERINFOA user) {
  USERINFOW wide{};
  // A null record from the caller passes null on, so nothing is converted back.
  const BOOL result = GuardedWorkflow(request, user != nullptr ? &wide : nullptr);
  // The caller's record is written only on success; a failed workflow leaves it as it was.
  if (result && user != nullptr) *user = AnsiUserInfo(wide);
  return result;
}

}  // namespace
}  // namespace pellamy

using pellamy::ExportCall;
using pellamy::LoginRequest;

extern "C" {

BOOL OpenAuthenticationDialogW(LPCWSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                               PUSERINFOW pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"OpenAuthenticationDialogW");
  // An invalid hWnd is refused here too, and RefuseWithBox then shows its box without an owner.
  if (pPrinterName == nullptr || !IsWindow(hWnd)) return pellamy::RefuseWithBox(call, __LINE__, hWnd);
  // The plain form has SSL never disabled, flags 0 and no request record.
  const LoginRequest request{pPrinterName, hWnd, wPort, bSSL, bRetry, bSave, FALSE, 0};
  return call.End(pellamy::GuardedWorkflow(request, pUserInfo));
}

BOOL OpenAuthenticationDialogA(LPCSTR pPrinterName, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry, BOOL bSave,
                               PUSERINFOA pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"OpenAuthenticationDialogA");
  const auto name = pellamy::WideFromAnsi(pPrinterName);
  // A name that does not convert gets the same box as a missing one.
  if (!name || !IsWindow(hWnd)) return pellamy::RefuseWithBox(call, __LINE__, hWnd);
  const LoginRequest request{*name, hWnd, wPort, bSSL, bRetry, bSave, FALSE, 0};
  return call.End(pellamy::AnsiWorkflow(request, pUserInfo));
}

BOOL OpenAuthenticationDialogExW(const AUTHENTICATE_EX* pRequest, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                 BOOL bSave, PUSERINFOW pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"OpenAuthenticationDialogExW");
  if (pRequest == nullptr || pRequest->pPrinterName == nullptr || !IsWindow(hWnd)) {
    return pellamy::RefuseWithBox(call, __LINE__, hWnd);
  }
  // The Ex form carries wSSLDisabled as a flag, dwFlags and the request itself, which the
  // Communication Settings dialog reads.
  const LoginRequest request{static_cast<LPCWSTR>(pRequest->pPrinterName), hWnd, wPort, bSSL, bRetry, bSave,
                             pRequest->wSSLDisabled != 0, pRequest->dwFlags, pRequest};
  return call.End(pellamy::GuardedWorkflow(request, pUserInfo));
}

BOOL OpenAuthenticationDialogExA(const AUTHENTICATE_EX* pRequest, HWND hWnd, WORD wPort, BOOL bSSL, BOOL bRetry,
                                 BOOL bSave, PUSERINFOA pUserInfo) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  ExportCall call(u"OpenAuthenticationDialogExA");
  // A null request gives no name, so pRequest is dereferenced below only when it is present.
  const auto name = pRequest ? pellamy::WideFromAnsi(static_cast<LPCSTR>(pRequest->pPrinterName)) : std::nullopt;
  if (!name || !IsWindow(hWnd)) return pellamy::RefuseWithBox(call, __LINE__, hWnd);
  const LoginRequest request{*name, hWnd, wPort, bSSL, bRetry, bSave, pRequest->wSSLDisabled != 0,
                             pRequest->dwFlags, pRequest};
  return call.End(pellamy::AnsiWorkflow(request, pUserInfo));
}

}  // extern "C"
