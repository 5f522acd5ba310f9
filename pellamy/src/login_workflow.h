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
};

// The workflow with its dialogs. It is not part of this library yet: the
// call fails with AUTHERR_PARAMETER (a failure inside the library that has
// no code of its own) and `user` is not touched.
BOOL RunLoginWorkflow(const LoginRequest& request, USERINFOW* user);

}  // namespace pellamy
