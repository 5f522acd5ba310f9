// Reading the answer: piece by piece, into a file, or into a document's tree.
#include <memory>

#include "classlib/file.h"
#include "classlib/http_file.h"
#include "internet_session_ex.h"
#include "mem_xml_file.h"
#include "module_log.h"
#include "qel_cmd.h"
#include "qel_net.h"
#include "qel_net_run.h"
#include "transfer_sizes.h"

BOOL CQelNet::ReadAnswer(BYTE* buffer, DWORD size, DWORD& count) {
  count = 0;
  return Run(__LINE__, [&] {
    RequireRequest();
    const UINT read = m_pRequest->Read(buffer, size);
    if (read == 0) return;
    count = read;
    DWORD received = read;
    if (m_pSession != nullptr) {
      received = (m_pSession->m_dwBytesReceived += read);
      m_pSession->MarkActivity();
    }
    if (m_nContentLength > static_cast<int>(trennic::kLargestLoggedBytes)) {
      trennic::LogFormat(true, "%d(%d/%d) bytes Received\r\n", static_cast<int>(read), static_cast<int>(received),
                         m_nContentLength);
    } else {
      trennic::LogWrite(buffer, read);
    }
  });
}

bool CQelNet::ReceiveInto(CFile& sink) {
  const DWORD chunk = trennic::ChunkSizeFor(m_nContentLength > 0 ? static_cast<ULONGLONG>(m_nContentLength) : 0);
  std::unique_ptr<BYTE[]> buffer(new BYTE[chunk]);
  bool any = false;
  for (;;) {
    DWORD count = 0;
    if (!ReadAnswer(buffer.get(), chunk, count) || count == 0) break;
    sink.Write(buffer.get(), count);
    any = true;
  }
  return any;
}

BOOL CQelNet::ReceiveToFile(const char* path, BOOL append) {
  return Run(__LINE__, [&] {
    RequireRequest();
    CFile file(path, CFile::modeWrite | CFile::shareDenyWrite | CFile::modeCreate |
                         (append ? CFile::modeNoTruncate : 0u));
    file.SeekToEnd();
    if (!ReceiveInto(file)) KeepError(ERROR_INTERNET_CONNECTION_RESET);
    file.Close();
  });
}

BOOL CQelNet::ReceiveXml(CQelCmd* document) {
  return Run(__LINE__, [&] {
    if (document == nullptr) AfxThrowInvalidArgException();
    RequireRequest();
    CMemXmlFile stream;
    if (!ReceiveInto(stream)) KeepError(ERROR_INTERNET_CONNECTION_RESET);
    // The request's own elements go whatever came, so that they are never
    // taken for the device's answer; only a whole answer is parsed, as one
    // cut short could still read as a document.
    document->Reset();
    if (m_dwLastError.load() == 0 && !document->ParseAnswer(stream)) KeepError(document->GetLastError());
  });
}
