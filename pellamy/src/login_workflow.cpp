#include "login_workflow.h"

#include "auth_log.h"
#include "platform/base/last_error.h"

namespace pellamy {

BOOL RunLoginWorkflow(const LoginRequest&, USERINFOW*) {
  LogErrorAt(__LINE__, u"OpenAuthenticationDialog workflow not available");
  SetLastError(AUTHERR_PARAMETER);
  return FALSE;
}

}  // namespace pellamy
