// InternetSetOptionA and InternetQueryOptionA.
#include <cstring>

#include "call_result.h"
#include "handle_table.h"
#include "platform/inet/wininet.h"

using namespace platform::inet;

namespace {

template <typename Value>
Value ReadValue(const void* buffer) {
  Value value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

// Writes `value` when the buffer is large enough; the size needed either way.
template <typename Value>
DWORD WriteValue(Value value, void* buffer, DWORD* length) {
  if (!buffer || *length < sizeof value) {
    *length = sizeof value;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::memcpy(buffer, &value, sizeof value);
  *length = sizeof value;
  return 0;
}

DWORD SetConnectedState(const void* buffer, DWORD length) {
  if (length != sizeof(INTERNET_CONNECTED_INFO)) return ERROR_INTERNET_BAD_OPTION_LENGTH;
  if (!buffer) return ERROR_INVALID_PARAMETER;
  // There is no offline mode to switch to.
  const auto info = ReadValue<INTERNET_CONNECTED_INFO>(buffer);
  return info.dwConnectedState == INTERNET_STATE_CONNECTED ? 0 : ERROR_INVALID_PARAMETER;
}

}  // namespace

extern "C" BOOL WINAPI InternetSetOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  if (dwOption == INTERNET_OPTION_CONNECTED_STATE) return CallResult(SetConnectedState(lpBuffer, dwBufferLength));
  auto object = FindHandle(hInternet);
  if (!object) return CallResult(ERROR_INVALID_HANDLE);
  if (dwOption == INTERNET_OPTION_CONTEXT_VALUE) {
    if (dwBufferLength != sizeof(DWORD_PTR)) return CallResult(ERROR_INTERNET_BAD_OPTION_LENGTH);
    if (!lpBuffer) return CallResult(ERROR_INVALID_PARAMETER);
    object->set_context(ReadValue<DWORD_PTR>(lpBuffer));
    return TRUE;
  }
  if (!object->QueryOption(dwOption)) return CallResult(ERROR_INTERNET_INVALID_OPTION);
  if (dwBufferLength != sizeof(DWORD)) return CallResult(ERROR_INTERNET_BAD_OPTION_LENGTH);
  if (!lpBuffer) return CallResult(ERROR_INVALID_PARAMETER);
  object->SetOption(dwOption, ReadValue<DWORD>(lpBuffer));
  return TRUE;
}

extern "C" BOOL WINAPI InternetQueryOptionA(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                                            LPDWORD lpdwBufferLength) {
  if (!lpdwBufferLength) return CallResult(ERROR_INVALID_PARAMETER);
  if (dwOption == INTERNET_OPTION_CONNECTED_STATE) {
    return CallResult(WriteValue<DWORD>(INTERNET_STATE_CONNECTED, lpBuffer, lpdwBufferLength));
  }
  auto object = FindHandle(hInternet);
  if (!object) return CallResult(ERROR_INVALID_HANDLE);
  if (dwOption == INTERNET_OPTION_CONTEXT_VALUE) {
    return CallResult(WriteValue<DWORD_PTR>(object->context(), lpBuffer, lpdwBufferLength));
  }
  const auto value = object->QueryOption(dwOption);
  if (!value) return CallResult(ERROR_INTERNET_INVALID_OPTION);
  return CallResult(WriteValue<DWORD>(*value, lpBuffer, lpdwBufferLength));
}
