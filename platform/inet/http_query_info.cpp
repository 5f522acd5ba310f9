// HttpQueryInfoA: the status and headers of the answer or of the request.
#include <charconv>
#include <cstring>
#include <optional>
#include <string>

#include "call_result.h"
#include "internet_request.h"
#include "platform/inet/wininet.h"
#include "request_call.h"
#include "text_output.h"

namespace platform::inet {
namespace {

constexpr DWORD kKnownModifiers = HTTP_QUERY_FLAG_NUMBER | HTTP_QUERY_FLAG_REQUEST_HEADERS;

struct HeaderLevel {
  DWORD level;
  const char* name;
};

constexpr HeaderLevel kHeaderLevels[] = {
    {HTTP_QUERY_CONTENT_TYPE, "Content-Type"},
    {HTTP_QUERY_CONTENT_LENGTH, "Content-Length"},
    {HTTP_QUERY_DATE, "Date"},
    {HTTP_QUERY_SERVER, "Server"},
};

const char* HeaderNameOf(DWORD level) {
  for (const auto& row : kHeaderLevels) {
    if (row.level == level) return row.name;
  }
  return nullptr;
}

// Digits only, within a DWORD.
std::optional<DWORD> ParseNumber(const std::string& text) {
  DWORD value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, status] = std::from_chars(text.data(), end, value);
  if (text.empty() || status != std::errc() || stop != end) return std::nullopt;
  return value;
}

struct QueryAnswer {
  DWORD error = 0;
  std::string text;
  bool counts_index = false;  // a header found by its index
};

QueryAnswer Answer(InternetRequest& request, DWORD level, bool of_request, const std::string& custom_name,
                   DWORD index) {
  if (!of_request && request.state() != InternetRequest::State::kAnswer) {
    return {ERROR_INTERNET_INCORRECT_HANDLE_STATE, {}, false};
  }
  const AnswerHead& head = request.transfer().head();
  const HeaderFields& fields = of_request ? request.headers() : head.fields();
  if (level == HTTP_QUERY_RAW_HEADERS_CRLF) {
    return {0, of_request ? request.RequestLine() + "\r\n" + HeaderBlockText(fields) + "\r\n" : head.RawText(), false};
  }
  if (!of_request) {
    if (level == HTTP_QUERY_STATUS_CODE) return {0, std::to_string(head.status_code()), false};
    if (level == HTTP_QUERY_STATUS_TEXT) return {0, head.status_text(), false};
    if (level == HTTP_QUERY_VERSION) return {0, head.version(), false};
  }
  const char* name = level == HTTP_QUERY_CUSTOM ? custom_name.c_str() : HeaderNameOf(level);
  if (!name) return {ERROR_HTTP_INVALID_QUERY_REQUEST, {}, false};
  const HeaderField* field = FindHeader(fields, name, index);
  if (!field) return {ERROR_HTTP_HEADER_NOT_FOUND, {}, false};
  return {0, field->value, true};
}

DWORD QueryInfo(InternetRequest& request, DWORD info_level, void* buffer, DWORD* length, DWORD* index) {
  if (!length) return ERROR_INVALID_PARAMETER;
  const DWORD level = info_level & HTTP_QUERY_HEADER_MASK;
  const DWORD modifiers = info_level & HTTP_QUERY_MODIFIER_FLAGS_MASK;
  if ((modifiers & ~kKnownModifiers) != 0) return ERROR_HTTP_INVALID_QUERY_REQUEST;

  std::string custom_name;
  if (level == HTTP_QUERY_CUSTOM) {
    // The name to look for comes in the buffer that receives the answer.
    if (!buffer) return ERROR_INVALID_PARAMETER;
    const auto* text = static_cast<const char*>(buffer);
    custom_name.assign(text, strnlen(text, *length));
  }
  QueryAnswer answer = Answer(request, level, (modifiers & HTTP_QUERY_FLAG_REQUEST_HEADERS) != 0, custom_name,
                              index ? *index : 0);
  if (answer.error) return answer.error;

  DWORD error = 0;
  if (modifiers & HTTP_QUERY_FLAG_NUMBER) {
    const auto number = ParseNumber(answer.text);
    if (!number) return ERROR_HTTP_INVALID_HEADER;
    if (!buffer || *length < sizeof(DWORD)) {
      error = ERROR_INSUFFICIENT_BUFFER;
    } else {
      std::memcpy(buffer, &*number, sizeof(DWORD));
    }
    *length = sizeof(DWORD);
  } else {
    error = CopyTextOut(answer.text, buffer, length);
  }
  if (error == 0 && answer.counts_index && index) ++*index;
  return error;
}

}  // namespace
}  // namespace platform::inet

using namespace platform::inet;

extern "C" BOOL WINAPI HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                                      LPDWORD lpdwBufferLength, LPDWORD lpdwIndex) {
  RequestCall call(hRequest);
  if (call.error()) return CallResult(call.error());
  return CallResult(QueryInfo(call.request(), dwInfoLevel, lpBuffer, lpdwBufferLength, lpdwIndex));
}
