/*
 * Checks a user's password at the device behind a printer and, only when the device accepts it,
 * keeps the login in the printer's user store. The printer gives the device address and user key,
 * and ChooseTransfer picks the port and scheme. The network-mode flag the client learned goes to
 * StoreLogin.
 */
#include "login.h"

#include "auth_log.h"
#include "http_xml_client.h"
#include "platform/base/last_error.h"
#include "printer_device.h"
#include "text_convert.h"
#include "user_store.h"

namespace pellamy {

BOOL SetAuthenticationUserInfo(std::u16string_view printer_name, WORD port, BOOL ssl, const USERINFOW& user,
                               std::u16string_view password) {
  // Cleared first, so the last error afterwards is only what this call's steps set.
  SetLastError(ERROR_SUCCESS);
  const auto device = FindPrinterDevice(printer_name, u"SetAuthenticationUserInfo");
  if (!device) return FALSE;
  const Transfer transfer = ChooseTransfer(device->user_key, port, ssl);
  CUserAuthenHttpXml client(device->address);
  if (client.failed()) {
    LogErrorAt(__LINE__, u"SetAuthenticationUserInfo CUserAuthenHttpXml() Error");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  if (!client.XMLCMD_Authenticate(transfer.port, transfer.ssl, FieldText(user.UserName), password)) {
    LogErrorAt(__LINE__, u"SetAuthenticationUserInfo XMLCMD_Authenticate() Error");
    return FALSE;
  }
  return StoreLogin(device->user_key, transfer, user, password, client.network_mode(), u"SetAuthenticationUserInfo");
}

}  // namespace pellamy
