// InternetOpenA, InternetConnectA, InternetCloseHandle,
// InternetSetStatusCallback and InternetGetLastResponseInfoA.
#include <algorithm>
#include <string>
#include <string_view>

#include "call_result.h"
#include "handle_table.h"
#include "platform/inet/wininet.h"
#include "text_output.h"

namespace platform::inet {
namespace {

constexpr DWORD kSessionFlags = INTERNET_FLAG_DONT_CACHE;

bool IsEmpty(LPCSTR text) { return text == nullptr || *text == '\0'; }

// A host as a URL may carry it: printable ASCII without the characters
// that would end or change the authority. Brackets around an IPv6 address
// are taken off.
bool ReadHost(LPCSTR text, std::string& host) {
  if (IsEmpty(text)) return false;
  std::string_view view(text);
  if (view.size() > 2 && view.front() == '[' && view.back() == ']') view = view.substr(1, view.size() - 2);
  constexpr std::string_view kForbidden = "/\\@?#[]%";
  const bool ok = std::all_of(view.begin(), view.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && kForbidden.find(c) == std::string_view::npos;
  });
  if (ok) host = std::string(view);
  return ok;
}

}  // namespace
}  // namespace platform::inet

using namespace platform::inet;

extern "C" HINTERNET WINAPI InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR, LPCSTR, DWORD dwFlags) {
  if ((dwAccessType != INTERNET_OPEN_TYPE_PRECONFIG && dwAccessType != INTERNET_OPEN_TYPE_DIRECT) ||
      (dwFlags & ~kSessionFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto session = std::make_shared<InternetSession>(lpszAgent ? lpszAgent : "", InternetOptions{});
  return OpenHandle(session, nullptr);
}

extern "C" HINTERNET WINAPI InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                                             LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService, DWORD,
                                             DWORD_PTR dwContext) {
  auto session = FindHandleOf<InternetSession>(hInternet);
  if (!session) return nullptr;
  if (dwService != INTERNET_SERVICE_HTTP || !IsEmpty(lpszUserName) || !IsEmpty(lpszPassword)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string host;
  if (!ReadHost(lpszServerName, host)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  auto connection = std::make_shared<InternetConnection>(session, std::move(host), nServerPort, dwContext);
  HINTERNET handle = OpenHandle(connection, session.get());
  if (!handle) return nullptr;
  const INTERNET_ASYNC_RESULT created{reinterpret_cast<DWORD_PTR>(handle), 0};
  connection->Notify(INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
  return handle;
}

extern "C" BOOL WINAPI InternetCloseHandle(HINTERNET hInternet) {
  return CallResult(CloseHandleTree(hInternet) ? 0 : ERROR_INVALID_HANDLE);
}

extern "C" INTERNET_STATUS_CALLBACK WINAPI InternetSetStatusCallback(HINTERNET hInternet,
                                                                     INTERNET_STATUS_CALLBACK lpfnInternetCallback) {
  auto object = FindHandle(hInternet);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INTERNET_INVALID_STATUS_CALLBACK;
  }
  return object->SetCallback(lpfnInternetCallback);
}

extern "C" BOOL WINAPI InternetGetLastResponseInfoA(LPDWORD lpdwError, LPSTR lpszBuffer, LPDWORD lpdwBufferLength) {
  if (!lpdwError || !lpdwBufferLength) return CallResult(ERROR_INVALID_PARAMETER);
  *lpdwError = 0;
  return CallResult(CopyTextOut("", lpszBuffer, lpdwBufferLength));
}
