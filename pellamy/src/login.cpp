#include "login.h"

#include "auth_log.h"
#include "http_xml_client.h"
#include "platform/base/last_error.h"
#include "printer_address.h"
#include "printer_key.h"
#include "text_convert.h"
#include "user_store.h"

namespace pellamy {

BOOL SetAuthenticationUserInfo(std::u16string_view printer_name, WORD port, BOOL ssl, const USERINFOW& user,
                               std::u16string_view password) {
  SetLastError(ERROR_SUCCESS);
  std::u16string key;
  std::u16string address;
  {
    OpenedPrinter printer(printer_name);
    if (!printer.is_open()) {
      const DWORD error = printer.open_error();
      LogErrorAt(__LINE__, u"SetAuthenticationUserInfo OpenPrinter() Error");
      LogLastError(error);
      SetLastError(error);
      return FALSE;
    }
    DWORD error = 0;
    const auto guid = ReadPrinterGuid(printer.get(), error);
    if (!guid) {
      LogErrorAt(__LINE__, u"SetAuthenticationUserInfo GetPrinterData() Error");
      LogLastError(error);
      SetLastError(error);
      return FALSE;
    }
    key = UserKeyText(*guid);
    if (!GetIPAddress(printer.get(), address, nullptr)) {
      error = GetLastError();
      LogErrorAt(__LINE__, u"SetAuthenticationUserInfo GetIPAddress() Error");
      LogLastError(error);
      SetLastError(error);
      return FALSE;
    }
  }
  const Transfer transfer = ChooseTransfer(key, port, ssl);
  CUserAuthenHttpXml client(address);
  if (client.failed()) {
    LogErrorAt(__LINE__, u"SetAuthenticationUserInfo CUserAuthenHttpXml() Error");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  if (!client.XMLCMD_Authenticate(transfer.port, transfer.ssl, FieldText(user.UserName), password)) {
    LogErrorAt(__LINE__, u"SetAuthenticationUserInfo XMLCMD_Authenticate() Error");
    return FALSE;
  }
  return StoreLogin(key, transfer, user, password, client.network_mode(), u"SetAuthenticationUserInfo");
}

}  // namespace pellamy
