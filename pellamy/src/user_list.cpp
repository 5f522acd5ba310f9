/*
 * Fetches a device's user list through the HTTP XML client, with the device found either from a
 * printer queue's name or from an address given directly. Both paths settle a port and SSL flag
 * first, ask the device for its user count, then read that many records into a zeroed wide array.
 * The printer path also saves the port that worked under the queue's registry key. Each array
 * handed out is released with the matching Free call defined here.
 */
#include "user_list.h"

#include <new>
#include <span>

#include "auth_log.h"
#include "http_xml_client.h"
#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "printer_device.h"
#include "user_store.h"

namespace pellamy {
namespace {

// Reads the list of the answer GETUSERLIST left in the client; null when it
// does not hold `count` users. The array is never larger than the USER
// elements the answer holds, whatever its COUNT says.
PUSERINFOW ReadList(CUserAuthenHttpXml& client, int count) {
  // The cast assumes a positive count; both callers reject counts below 1 before calling.
  if (static_cast<std::size_t>(count) > client.UsersInAnswer()) return nullptr;
  PUSERINFOW list = AllocateWideList(static_cast<std::size_t>(count));
  // The span is exactly `count` records long. On failure the array is freed here, so a caller only
  // ever sees null or a filled list.
  if (!client.XMLCMD_GetUserList(std::span<USERINFOW>(list, static_cast<std::size_t>(count)))) {
    FreeWideList(list);
    return nullptr;
  }
  return list;
}

}  // namespace

// The trailing () value-initializes every record, so fields the answer leaves unset read as empty
// strings.
PUSERINFOW AllocateWideList(std::size_t count) { return new USERINFOW[count](); }
PUSERINFOA AllocateAnsiList(std::size_t count) { return new USERINFOA[count](); }
void FreeWideList(PUSERINFOW list) { delete[] list; }
void FreeAnsiList(PUSERINFOA list) { delete[] list; }

PUSERINFOW UserListFromPrinterName(std::u16string_view printer_name, WORD port, BOOL ssl, DWORD& count) {
  SetLastError(ERROR_SUCCESS);
  const auto device = FindPrinterDevice(printer_name, u"GetUserInfoListFromPrinterName");
  if (!device) return nullptr;
  // With port 0, a port saved by an earlier successful call to this printer is used instead of the
  // 443/80 default.
  const Transfer transfer = ChooseTransfer(device->user_key, port, ssl);
  CUserAuthenHttpXml client(device->address);
  if (client.failed()) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromPrinterName CUserAuthenHttpXml() Error");
    SetLastError(AUTHERR_PARAMETER);
    return nullptr;
  }
  int users = 0;
  // Zero users counts as a communication failure here, unlike the address path, which returns null
  // without setting an error.
  if (!client.XMLCMD_GetUserListNum(transfer.port, transfer.ssl, users) || users < 1) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromPrinterName XMLCMD_GetUserListNum() Error");
    SetLastError(AUTHERR_COMMUNICATION);
    return nullptr;
  }
  PUSERINFOW list = ReadList(client, users);
  if (list == nullptr) return nullptr;

  // The port that worked is remembered for the next call with port 0; a
  // failure to remember it does not take the list away.
  LSTATUS status = ERROR_SUCCESS;
  HKEY user_key = CreateUserKey(device->user_key, status);
  if (user_key == nullptr) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromPrinterName RegCreateKeyEx() Error");
  } else {
    if (WriteRecentTransfer(user_key, transfer) != ERROR_SUCCESS) {
      LogErrorAt(__LINE__, u"GetUserInfoListFromPrinterName RegSetValueEx() Error");
      // The list is still returned, so a caller can get a valid array with AUTHERR_PARAMETER in
      // the last error.
      SetLastError(AUTHERR_PARAMETER);
    }
    RegCloseKey(user_key);
  }
  // The count is written only on full success; every earlier return leaves the caller's value
  // untouched.
  count = static_cast<DWORD>(users);
  return list;
}

PUSERINFOW UserListFromAddress(std::u16string_view address, WORD port, BOOL ssl, DWORD& count) {
  SetLastError(ERROR_SUCCESS);
  const Transfer transfer = DefaultTransfer(port, ssl);
  CUserAuthenHttpXml client(address);
  if (client.failed()) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromIPAddress CUserAuthenHttpXml() Error");
    SetLastError(AUTHERR_PARAMETER);
    return nullptr;
  }
  int users = 0;
  if (!client.XMLCMD_GetUserListNum(transfer.port, transfer.ssl, users) || users < 0) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromIPAddress XMLCMD_GetUserListNum() Error");
    SetLastError(AUTHERR_COMMUNICATION);
    return nullptr;
  }
  // The last error stays ERROR_SUCCESS from the start of the call, so an empty device is told
  // apart from a failure only by the log.
  if (users == 0) {
    LogErrorAt(__LINE__, u"GetUserInfoListFromIPAddress XMLCMD_GetUserListNum() Error(UserListNum == 0)");
    return nullptr;
  }
  PUSERINFOW list = ReadList(client, users);
  if (list == nullptr) return nullptr;
  // Resets the last error that the client's reading may have changed, so a returned list always
  // comes with ERROR_SUCCESS.
  SetLastError(ERROR_SUCCESS);
  count = static_cast<DWORD>(users);
  return list;
}

}  // namespace pellamy
