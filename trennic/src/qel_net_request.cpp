// SendRequest: one GET or POST on the open session, its headers in the order
// the device expects, its body in chunks, and the answer's status, length
// and type.
#include <algorithm>
#include <memory>

#include "classlib/http_connection.h"
#include "classlib/http_file.h"
#include "codec.h"
#include "content_types.h"
#include "internet_session_ex.h"
#include "module_log.h"
#include "platform/base/memory.h"
#include "platform/kernel/clock.h"
#include "qel_cmd.h"
#include "qel_net.h"
#include "qel_net_run.h"
#include "request_date.h"
#include "request_limits.h"
#include "transfer_sizes.h"

namespace {

constexpr char kAcceptedTypes[] = "application/*, text/*, image/*";
// The longest response header block that is logged.
constexpr int kMaxLoggedHeaderBytes = 1024;

// Clears a text that held credentials before its memory goes back.
void Wipe(CStringA& text) {
  if (text.GetLength() > 0) SecureZeroMemory(text.GetBuffer(), static_cast<SIZE_T>(text.GetLength()));
  text.Empty();
}

}  // namespace

void CQelNet::RequireRequest() const {
  if (m_pRequest == nullptr) AfxThrowInternetException(1, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

CStringA CQelNet::BasicCredentials() const {
  CStringA pair;
  pair.Format("%s:%s", m_strUser, m_strPassword);
  CStringA encoded;
  if (trennic::RunCodec(trennic::CodecText::kBase64Encode, pair.GetView(), encoded) != FENNOR_SUCCESS) {
    encoded.Empty();
  }
  Wipe(pair);
  return encoded;
}

void CQelNet::OpenRequest(int method, const CStringA& url, DWORD body_bytes) {
  if (m_pConnection == nullptr) AfxThrowInternetException(1, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // A secure request carries the secure flag alone: no cache flags.
  const DWORD flags = m_bSecure ? INTERNET_FLAG_SECURE : m_dwRequestFlags;
  m_pRequest = m_pConnection->OpenRequest(method == kMethodGet ? "GET" : "POST", url, nullptr, 1, nullptr,
                                          "HTTP/1.0", flags);
  trennic::LogFormat(true, "OpenRequest (%s)\r\n", m_bSecure ? "HTTPS" : "HTTP");

  const trennic::RequestLimits limits = trennic::LimitsFor(
      method, body_bytes, {m_dwConnectTimeout, m_dwConnectRetries, m_dwSendTimeout, m_dwReceiveTimeout});
  if (!m_pRequest->SetOption(INTERNET_OPTION_NORVANE_REQUEST_DEADLINE, limits.deadline_ms) ||
      !m_pRequest->SetOption(INTERNET_OPTION_NORVANE_MAX_ANSWER_BYTES, limits.max_answer_bytes)) {
    AfxThrowInternetException(1, 0);
  }
}

void CQelNet::AddHeader(const CStringA& line) {
  // A header the layer refuses (a control character in the user agent) fails
  // the request rather than letting it go out without it.
  if (!m_pRequest->AddRequestHeaders(line, HTTP_ADDREQ_FLAG_ADD_IF_NEW)) AfxThrowInternetException(1, 0);
}

void CQelNet::AddRequestHeaders(int method, int content_type, const CStringA& date) {
  using trennic::HeaderLine;
  AddHeader(HeaderLine(trennic::kHeaderAccept, kAcceptedTypes));
  AddHeader(HeaderLine(trennic::kHeaderUserAgent, m_strUserAgent));
  AddHeader(HeaderLine(trennic::kHeaderDate, date));
  if (!m_strUser.IsEmpty()) {
    CStringA credentials = BasicCredentials();
    CStringA line = HeaderLine(trennic::kHeaderAuthorization, "Basic ", credentials);
    AddHeader(line);
    Wipe(line);
    Wipe(credentials);
  }
  if (method == kMethodPost) AddHeader(HeaderLine(trennic::kHeaderContentType, trennic::MimeTypeForCode(content_type)));
}

void CQelNet::LogRequest(DWORD body_bytes) {
  if (!trennic::LogIsOn()) return;
  trennic::LogFormat(true, "SendRequest\r\n");
  CStringA block;
  if (m_pRequest->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS, block)) {
    // The block ends with the empty line; each line keeps its own CR LF.
    if (block.GetView().ends_with("\r\n\r\n")) block.Truncate(block.GetLength() - 2);
    trennic::LogRequestHeaders(block.GetView());
  }
  Wipe(block);
  if (body_bytes != 0) trennic::LogFormat(false, "Content-Length: %d\r\n", static_cast<int>(body_bytes));
  trennic::LogFormat(false, "Cache-Control: no-cache\r\n\r\n");
}

void CQelNet::SendBody(CQelCmd& document, DWORD body_bytes, DWORD buffer_bytes) {
  std::unique_ptr<BYTE[]> buffer(new BYTE[buffer_bytes]);
  const bool counts_only = body_bytes > trennic::kLargestLoggedBytes || document.HoldsEncryptedText();
  m_pRequest->SendRequestEx(body_bytes, HSR_INITIATE, 1);
  DWORD sent = 0;
  while (sent < body_bytes) {
    DWORD count = 0;
    if (!document.ReadBody(buffer.get(), std::min(buffer_bytes, body_bytes - sent), count)) {
      AfxThrowInternetException(1, document.GetLastError());
    }
    // A body that ends before its announced length would leave the request
    // waiting for bytes that never come.
    if (count == 0) AfxThrowInternetException(1, ERROR_HANDLE_EOF);
    m_pRequest->Write(buffer.get(), count);
    sent += count;
    m_pSession->m_dwBytesSent = sent;
    m_pSession->MarkActivity();
    if (counts_only) {
      trennic::LogFormat(true, "%d(%d/%d) bytes Sent\r\n", static_cast<int>(count), static_cast<int>(sent),
                         static_cast<int>(body_bytes));
    } else {
      trennic::LogWrite(buffer.get(), count);
    }
  }
  m_pRequest->EndRequest(0, nullptr, 1);
}

void CQelNet::LogResponse() {
  if (!trennic::LogIsOn()) return;
  trennic::LogFormat(false, "\r\n");
  trennic::LogFormat(true, "ReceiveResponse\r\n");
  CStringA block;
  if (m_pRequest->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, block)) {
    // Masked before it is cut, so that a cut never leaves a piece of the host.
    const CStringA logged = MaskHost(block).Left(kMaxLoggedHeaderBytes);
    trennic::LogWrite(logged.GetString(), static_cast<std::size_t>(logged.GetLength()));
  }
}

void CQelNet::ReadAnswerFields() {
  DWORD status = 0;
  if (!m_pRequest->QueryInfoStatusCode(status)) {
    KeepError(::GetLastError());
    return;
  }
  m_nStatus = static_cast<int>(status);
  CStringA value;
  if (m_pRequest->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, value)) {
    if (const auto length = trennic::ParseContentLength(value.GetView())) {
      m_nContentLength = *length;
      m_pSession->m_dwBytesToReceive = static_cast<DWORD>(*length);
      m_pSession->m_dwBytesReceived = 0;
    }
  }
  if (m_pRequest->QueryInfo(HTTP_QUERY_CONTENT_TYPE, value)) m_nContentType = trennic::ContentTypeForMime(value);
}

BOOL CQelNet::SendRequest(int requested_method, const char* url, CQelCmd* document) {
  // Method 1 is GET and every other number POST, so that the verb, the body
  // and the body's type never disagree.
  const int method = requested_method == kMethodGet ? kMethodGet : kMethodPost;
  m_nStatus = 0;
  m_nContentType = 0;
  m_nContentLength = 0;
  m_dwLastError = 0;
  // The request before this one on the same session is done with: it goes
  // now, or its object and handle would stay until the session closes, and a
  // request that fails before it is opened would read the old answer.
  CloseRequest();
  // A session the watchdog or a cancel has closed keeps its reason for every
  // later step of the request.
  if (m_pSession != nullptr) KeepError(m_pSession->ClosedWith());
  bool has_body = false;
  const BOOL sent = Run(__LINE__, [&] {
    if (m_pSession == nullptr) AfxThrowInternetException(1, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // One reading of the clock gives the Date header and the date key, so
    // the device derives the key from the header.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const trennic::RequestDate date = trennic::RequestDateOf(now);

    CStringA target(url);
    CStringA query;
    int content_type = trennic::kContentTypeUrlEncoded;
    DWORD body_bytes = 0;
    DWORD buffer_bytes = 0;
    if (document != nullptr) {
      document->SetDateKey(date.key);
      if (method == kMethodPost) {
        content_type = document->BodyContentType();
        has_body = true;
        if (!document->PrepareBody()) AfxThrowInternetException(1, document->GetLastError());
        body_bytes = document->GetRequestLength();
        buffer_bytes = trennic::ChunkSizeFor(body_bytes);
      } else {
        CStringA with_query;
        if (!document->BuildUrlQuery(kMethodGet, target, with_query, query)) {
          AfxThrowInternetException(1, document->GetLastError());
        }
        target = with_query;
      }
    }

    OpenRequest(method, target, body_bytes);
    AddRequestHeaders(method, content_type, date.header);
    StartWatchdog();
    LogRequest(has_body ? body_bytes : static_cast<DWORD>(query.GetLength()));

    m_pSession->m_dwBytesToSend = body_bytes;
    m_pSession->m_dwBytesSent = 0;
    if (has_body) {
      SendBody(*document, body_bytes, buffer_bytes);
    } else {
      m_pRequest->SendRequest(nullptr, 0, query.IsEmpty() ? nullptr : query.GetBuffer(),
                              static_cast<DWORD>(query.GetLength()));
    }
    LogResponse();
    ReadAnswerFields();
  });
  if (has_body) document->CloseBody();
  return sent;
}
