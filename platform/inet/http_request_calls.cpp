// HttpOpenRequestA, HttpAddRequestHeadersA, HttpSendRequestA,
// HttpSendRequestExA, InternetWriteFile, HttpEndRequestA and
// InternetReadFile.
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "call_result.h"
#include "handle_table.h"
#include "internet_request.h"
#include "platform/inet/wininet.h"
#include "request_call.h"

namespace platform::inet {
namespace {

using State = InternetRequest::State;

constexpr DWORD kRequestFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
constexpr DWORD kSendFlags = HSR_INITIATE | HSR_SYNC;
constexpr DWORD kZeroEnded = 0xFFFFFFFFu;

// "/" and printable ASCII: what a request line can carry as it is.
bool IsRequestTarget(std::string_view target) {
  if (target.empty() || target.front() != '/') return false;
  for (char c : target) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return false;
  }
  return true;
}

std::string_view HeaderText(LPCSTR headers, DWORD length) {
  if (!headers) return {};
  return length == kZeroEnded ? std::string_view(headers) : std::string_view(headers, length);
}

// AddHeaders parses `text` and adds its lines to a request not yet sent.
DWORD AddHeaders(InternetRequest& request, std::string_view text, bool only_if_new) {
  auto fields = ParseRequestHeaderLines(text);
  if (!fields) return ERROR_HTTP_INVALID_HEADER;
  HeaderFields& headers = request.caller_headers();
  if (only_if_new) {
    for (const auto& field : *fields) {
      if (FindHeader(headers, field.name)) return ERROR_HTTP_HEADER_ALREADY_EXISTS;
    }
  }
  headers.insert(headers.end(), fields->begin(), fields->end());
  return 0;
}

DWORD SendRequest(InternetRequest& request, std::string_view headers, std::span<const std::uint8_t> body) {
  if (request.state() != State::kOpen) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (DWORD error = AddHeaders(request, headers, false)) return error;
  request.set_state(State::kSendingBody);
  if (DWORD error = request.Send(body.size(), body)) return error;
  if (DWORD error = request.transfer().AwaitAnswerHead()) return error;
  request.set_state(State::kAnswer);
  return 0;
}

DWORD SendRequestEx(InternetRequest& request, const INTERNET_BUFFERSA* in, const INTERNET_BUFFERSA* out,
                    DWORD flags) {
  if (out || (flags & ~kSendFlags) != 0) return ERROR_INVALID_PARAMETER;
  if (in && (in->dwStructSize != sizeof(INTERNET_BUFFERSA) || in->Next || in->lpvBuffer || in->dwBufferLength)) {
    return ERROR_INVALID_PARAMETER;
  }
  if (request.state() != State::kOpen) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (in) {
    if (DWORD error = AddHeaders(request, HeaderText(in->lpcszHeader, in->dwHeadersLength), false)) return error;
  }
  request.set_state(State::kSendingBody);
  return request.Send(in ? in->dwBufferTotal : 0, {});
}

DWORD EndRequest(InternetRequest& request, const INTERNET_BUFFERSA* out, DWORD flags) {
  if (out || (flags & ~kSendFlags) != 0) return ERROR_INVALID_PARAMETER;
  if (request.state() != State::kSendingBody) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  if (DWORD error = request.transfer().AwaitAnswerHead()) return error;
  request.set_state(State::kAnswer);
  return 0;
}

}  // namespace
}  // namespace platform::inet

using namespace platform::inet;

extern "C" HINTERNET WINAPI HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                                             LPCSTR lpszVersion, LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                                             DWORD dwFlags, DWORD_PTR dwContext) {
  auto connection = FindHandleOf<InternetConnection>(hConnect);
  if (!connection) return nullptr;
  const std::string verb = lpszVerb ? lpszVerb : "GET";
  const std::string version = lpszVersion ? lpszVersion : "HTTP/1.1";
  if ((verb != "GET" && verb != "POST") || (version != "HTTP/1.0" && version != "HTTP/1.1") ||
      (dwFlags & ~kRequestFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string target = lpszObjectName && *lpszObjectName ? lpszObjectName : "/";
  if (!IsRequestTarget(target)) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  std::string opening;
  if (lplpszAcceptTypes && *lplpszAcceptTypes) {
    std::string types;
    for (LPCSTR* type = lplpszAcceptTypes; *type; ++type) types += (types.empty() ? "" : ", ") + std::string(*type);
    opening += "Accept: " + types + "\r\n";
  }
  if (lpszReferrer && *lpszReferrer) opening += "Referer: " + std::string(lpszReferrer) + "\r\n";
  auto headers = ParseRequestHeaderLines(opening);
  if (!headers) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto request = std::make_shared<InternetRequest>(connection, verb, target, version == "HTTP/1.0", dwFlags,
                                                   dwContext, std::move(*headers));
  HINTERNET handle = OpenHandle(request, connection.get());
  if (!handle) return nullptr;
  const INTERNET_ASYNC_RESULT created{reinterpret_cast<DWORD_PTR>(handle), 0};
  request->Notify(INTERNET_STATUS_HANDLE_CREATED, &created, sizeof created);
  return handle;
}

extern "C" BOOL WINAPI HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                              DWORD dwModifiers) {
  RequestCall call(hRequest);
  if (call.error()) return CallResult(call.error());
  if (!lpszHeaders) return CallResult(ERROR_INVALID_PARAMETER);
  if (dwModifiers != 0 && dwModifiers != HTTP_ADDREQ_FLAG_ADD && dwModifiers != HTTP_ADDREQ_FLAG_ADD_IF_NEW) {
    return CallResult(ERROR_INVALID_PARAMETER);
  }
  if (call.request().state() != InternetRequest::State::kOpen) {
    return CallResult(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  }
  return CallResult(AddHeaders(call.request(), HeaderText(lpszHeaders, dwHeadersLength),
                               dwModifiers == HTTP_ADDREQ_FLAG_ADD_IF_NEW));
}

extern "C" BOOL WINAPI HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                                        LPVOID lpOptional, DWORD dwOptionalLength) {
  RequestCall call(hRequest);
  if (call.error()) return CallResult(call.error());
  if (dwOptionalLength > 0 && !lpOptional) return CallResult(ERROR_INVALID_PARAMETER);
  const auto* body = static_cast<const std::uint8_t*>(lpOptional);
  return CallResult(SendRequest(call.request(), HeaderText(lpszHeaders, dwHeadersLength),
                                std::span<const std::uint8_t>(body, body ? dwOptionalLength : 0)));
}

extern "C" BOOL WINAPI HttpSendRequestExA(HINTERNET hRequest, LPINTERNET_BUFFERSA lpBuffersIn,
                                          LPINTERNET_BUFFERSA lpBuffersOut, DWORD dwFlags, DWORD_PTR) {
  RequestCall call(hRequest);
  if (call.error()) return CallResult(call.error());
  return CallResult(SendRequestEx(call.request(), lpBuffersIn, lpBuffersOut, dwFlags));
}

extern "C" BOOL WINAPI InternetWriteFile(HINTERNET hFile, LPCVOID lpBuffer, DWORD dwNumberOfBytesToWrite,
                                         LPDWORD lpdwNumberOfBytesWritten) {
  RequestCall call(hFile);
  if (call.error()) return CallResult(call.error());
  if (!lpdwNumberOfBytesWritten || (dwNumberOfBytesToWrite > 0 && !lpBuffer)) {
    return CallResult(ERROR_INVALID_PARAMETER);
  }
  *lpdwNumberOfBytesWritten = 0;
  if (call.request().state() != InternetRequest::State::kSendingBody) {
    return CallResult(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  }
  const auto* bytes = static_cast<const std::uint8_t*>(lpBuffer);
  if (DWORD error = call.request().transfer().WriteBody(std::span(bytes, dwNumberOfBytesToWrite))) {
    return CallResult(error);
  }
  *lpdwNumberOfBytesWritten = dwNumberOfBytesToWrite;
  return TRUE;
}

extern "C" BOOL WINAPI HttpEndRequestA(HINTERNET hRequest, LPINTERNET_BUFFERSA lpBuffersOut, DWORD dwFlags,
                                       DWORD_PTR) {
  RequestCall call(hRequest);
  if (call.error()) return CallResult(call.error());
  return CallResult(EndRequest(call.request(), lpBuffersOut, dwFlags));
}

extern "C" BOOL WINAPI InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                                        LPDWORD lpdwNumberOfBytesRead) {
  RequestCall call(hFile);
  if (call.error()) return CallResult(call.error());
  if (!lpdwNumberOfBytesRead || (dwNumberOfBytesToRead > 0 && !lpBuffer)) return CallResult(ERROR_INVALID_PARAMETER);
  *lpdwNumberOfBytesRead = 0;
  if (call.request().state() != InternetRequest::State::kAnswer) {
    return CallResult(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  }
  std::size_t count = 0;
  auto* bytes = static_cast<std::uint8_t*>(lpBuffer);
  if (DWORD error = call.request().transfer().ReadBody(std::span(bytes, dwNumberOfBytesToRead), count)) {
    return CallResult(error);
  }
  *lpdwNumberOfBytesRead = static_cast<DWORD>(count);
  return TRUE;
}
