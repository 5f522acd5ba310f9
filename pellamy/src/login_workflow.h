// The interactive login behind OpenAuthenticationDialog(Ex): its request.
#pragma once

#include <string>

#include "pellamy/pellamy.h"

namespace pellamy {

struct LoginRequest {
  std::u16string printer_name;
  HWND owner;
  WORD port;
  BOOL ssl;
  BOOL retry;
  BOOL save;
  bool ssl_disabled;  // wSSLDisabled of the extended request
  DWORD flags;        // dwFlags of the extended request, 0 for the plain one
  const AUTHENTICATE_EX* extended = nullptr;  // the extended request, or null
};

// The interactive login: the device behind the printer, its security
// policy, the port the user may correct, the login dialog until the device
// accepts the password or the user cancels, and the user stored (request
// `save`) and returned (`user`, may be null). Runs modally on the calling
// thread with `owner`, which must be a window, as owner of every dialog and
// message box. FALSE with the last error of the failure.
BOOL RunLoginWorkflow(const LoginRequest& request, USERINFOW* user);

}  // namespace pellamy
