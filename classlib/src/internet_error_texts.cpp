#include "internet_error_texts.h"

#include "platform/inet/wininet_constants.h"

namespace classlib_internal {
namespace {

struct ErrorText {
  DWORD error;
  const char16_t* text;
};

// Every code the HTTP layer reports (wininet.h); the modules set four of them
// themselves too: time-out, cancel, empty answer and unexpected answer.
constexpr ErrorText kErrorTexts[] = {
    {ERROR_INTERNET_TIMEOUT, u"The request timed out."},
    {ERROR_INTERNET_INTERNAL_ERROR, u"An internal error occurred in the HTTP client."},
    {ERROR_INTERNET_INVALID_URL, u"The URL or the server name is not valid."},
    {ERROR_INTERNET_NAME_NOT_RESOLVED, u"The server name could not be resolved."},
    {ERROR_INTERNET_INVALID_OPTION, u"The HTTP client does not know this option."},
    {ERROR_INTERNET_BAD_OPTION_LENGTH, u"The length given for the option does not fit it."},
    {ERROR_INTERNET_OPTION_NOT_SETTABLE, u"The option can only be read, not set."},
    {ERROR_INTERNET_OPERATION_CANCELLED, u"The operation was cancelled: its handle was closed."},
    {ERROR_INTERNET_INCORRECT_HANDLE_TYPE, u"The handle is of the wrong kind for this operation."},
    {ERROR_INTERNET_INCORRECT_HANDLE_STATE, u"The operation does not fit the state of the request."},
    {ERROR_INTERNET_CANNOT_CONNECT, u"No connection to the server could be made."},
    {ERROR_INTERNET_CONNECTION_ABORTED, u"The connection to the server was ended."},
    {ERROR_INTERNET_CONNECTION_RESET, u"The connection to the server was reset."},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, u"The server's certificate has expired or is not yet valid."},
    {ERROR_INTERNET_SEC_CERT_CN_INVALID, u"The server's certificate was issued for another name."},
    {ERROR_INTERNET_INVALID_CA, u"The server's certificate comes from an issuer that is not trusted."},
    {ERROR_HTTP_HEADER_NOT_FOUND, u"The header was not found."},
    {ERROR_HTTP_INVALID_SERVER_RESPONSE, u"The server's answer could not be used."},
    {ERROR_HTTP_INVALID_HEADER, u"The header is not valid."},
    {ERROR_HTTP_INVALID_QUERY_REQUEST, u"The request cannot answer this query."},
    {ERROR_HTTP_HEADER_ALREADY_EXISTS, u"The request holds this header already."},
    {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, u"The secure channel to the server could not be set up."},
    {ERROR_INTERNET_SEC_INVALID_CERT, u"The server's certificate is not valid."},
    {ERROR_INTERNET_SEC_CERT_REVOKED, u"The server's certificate has been revoked."},
};

}  // namespace

std::u16string_view InternetErrorText(DWORD error) {
  for (const ErrorText& row : kErrorTexts) {
    if (row.error == error) return row.text;
  }
  return {};
}

}  // namespace classlib_internal
