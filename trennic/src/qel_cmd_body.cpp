// The request bodies of a document: choosing one, building it into the head
// and tail streams around the data file, and reading it out in pieces.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "boundary_scan.h"
#include "content_types.h"
#include "module_log.h"
#include "platform/base/last_error.h"
#include "qel_cmd.h"
#include "qel_cmd_run.h"
#include "source_units.h"

using trennic::kUnitQelCmd;

namespace {

constexpr DWORD kErrorFileTooLarge = 223;  // ERROR_FILE_TOO_LARGE
// The piece in which the data file's range is checked for the boundary.
constexpr UINT kScanPieceBytes = 65536;
// ESC "%12345X": the framing of the device's USB command channel.
constexpr char kUsbFraming[] = "\x1B%12345X";

constexpr char kBoundaryInPart[] = "A part of the body holds the multipart boundary.";
constexpr char kBadFormName[] = "A form field name holds a character that would end its header.";
constexpr char kFileShrank[] = "The data file ended before its range was sent.";

void WriteText(CMemXmlFile& stream, const CStringA& text) {
  stream.Write(text.GetString(), static_cast<UINT>(text.GetLength()));
}

// Reads until `count` bytes are in or the file ends; the bytes read.
UINT ReadFully(CFile& file, BYTE* buffer, UINT count) {
  UINT done = 0;
  while (done < count) {
    const UINT read = file.Read(buffer + done, count - done);
    if (read == 0) break;
    done += read;
  }
  return done;
}

CMemXmlFile* NewStream(CMemXmlFile*& slot) {
  delete slot;
  slot = nullptr;
  slot = new CMemXmlFile;
  return slot;
}

}  // namespace

void CQelCmd::Refuse(int line, const char* message) const {
  trennic::LogProcessError(line, kUnitQelCmd, message);
  AfxThrowInvalidArgException();
}

DWORD CQelCmd::GetRequestLength() const {
  std::uint64_t length = 0;
  if (m_pHead != nullptr) length += m_pHead->GetLength();
  if (m_pDataFile != nullptr) length += m_dwRemaining;
  if (m_pTail != nullptr) length += m_pTail->GetLength();
  return static_cast<DWORD>(std::min<std::uint64_t>(length, 0xFFFFFFFFu));
}

CQelCmd::BodyKind CQelCmd::ChooseBody() const {
  const bool fields = !m_astrFormNames.IsEmpty();
  const bool tree = !m_pRoot->m_children.IsEmpty();
  const bool file = !m_strDataPath.IsEmpty();
  if (fields) return (tree || file) ? BodyKind::kMultipart : BodyKind::kUrlEncoded;
  if (tree) return file ? BodyKind::kMultipart : BodyKind::kXml;
  return file ? BodyKind::kRawFile : BodyKind::kUrlEncoded;
}

int CQelCmd::BodyContentType() const {
  switch (ChooseBody()) {
    case BodyKind::kMultipart: return trennic::kContentTypeMultipart;
    case BodyKind::kXml: return trennic::kContentTypeXml;
    case BodyKind::kRawFile: return trennic::ContentTypeForFile(m_strDataPath);
    case BodyKind::kUrlEncoded: break;
  }
  return trennic::kContentTypeUrlEncoded;
}

void CQelCmd::RewindBody() {
  if (m_pHead != nullptr) m_pHead->SeekToBegin();
  if (m_pTail != nullptr) m_pTail->SeekToBegin();
}

BOOL CQelCmd::BuildXmlBody() {
  m_dwLastError = 0;
  return Run(__LINE__, true, [&] {
    CloseBody();
    m_pRoot->WriteXml(*NewStream(m_pHead), m_strDateKey);
    RewindBody();
  });
}

BOOL CQelCmd::PrepareBody() {
  m_dwLastError = 0;
  return Run(__LINE__, true, [&] {
    CloseBody();
    BuildBody();
    RewindBody();
  });
}

void CQelCmd::BuildBody() {
  switch (ChooseBody()) {
    case BodyKind::kMultipart: BuildMultipart(); break;
    case BodyKind::kUrlEncoded: BuildUrlEncoded(); break;
    case BodyKind::kXml: m_pRoot->WriteXml(*NewStream(m_pHead), m_strDateKey); break;
    case BodyKind::kRawFile: OpenDataFile(); break;
  }
  // The length is announced before the body is sent: it must be the length
  // that is sent.
  std::uint64_t length = 0;
  if (m_pHead != nullptr) length += m_pHead->GetLength();
  if (m_pDataFile != nullptr) length += m_dwRemaining;
  if (m_pTail != nullptr) length += m_pTail->GetLength();
  if (length > 0xFFFFFFFFu) AfxThrowFileException(CFileException::genericException, kErrorFileTooLarge);
}

void CQelCmd::OpenDataFile() {
  auto* file = new CFile;
  CFileException error;
  if (!file->Open(m_strDataPath, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    delete file;
    AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
  }
  m_pDataFile = file;
  const ULONGLONG length = file->GetLength();
  ULONGLONG remaining = length;
  if (m_dwDataOffset != 0) {
    if (m_dwDataOffset < length) {
      remaining = length - m_dwDataOffset;
      file->Seek(m_dwDataOffset, CFile::begin);
    } else {
      remaining = 0;
    }
  }
  if (m_dwRequestedLength != 0 && m_dwRequestedLength < remaining) remaining = m_dwRequestedLength;
  if (remaining > 0xFFFFFFFFu) {
    AfxThrowFileException(CFileException::genericException, kErrorFileTooLarge, file->GetFilePath());
  }
  m_dwRemaining = static_cast<DWORD>(remaining);
}

void CQelCmd::ScanDataFile() {
  const ULONGLONG start = m_pDataFile->GetPosition();
  trennic::BoundaryScan scan(trennic::kBoundary);
  std::vector<BYTE> piece(kScanPieceBytes);
  for (DWORD left = m_dwRemaining; left > 0;) {
    const UINT want = std::min<DWORD>(left, kScanPieceBytes);
    const UINT read = ReadFully(*m_pDataFile, piece.data(), want);
    if (read < want) {
      trennic::LogProcessError(__LINE__, kUnitQelCmd, kFileShrank);
      AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_pDataFile->GetFilePath());
    }
    if (scan.Feed({reinterpret_cast<const char*>(piece.data()), read})) Refuse(__LINE__, kBoundaryInPart);
    left -= read;
  }
  m_pDataFile->Seek(static_cast<LONGLONG>(start), CFile::begin);
  m_pFileScan = std::make_unique<trennic::BoundaryScan>(trennic::kBoundary);
}

// Part by part:
//
//   --------Velisto CR LF                           one part per form field
//   Content-Disposition: form-data; name="<name>" CR LF
//   CR LF
//   <value> CR LF
//   --------Velisto CR LF                           the tree
//   Content-Disposition: form-data; name="datafile" CR LF
//   Content-Type: application/xml CR LF
//   CR LF
//   <?xml ...?> CR LF <elements> CR LF
//   --------Velisto CR LF                           the data file
//   Content-Disposition: form-data; name="binfile" CR LF
//   Content-Type: <type of the file> CR LF
//   CR LF
//   <file bytes>                                    (read from the file)
//   CR LF --------Velisto--                         (the tail stream)
void CQelCmd::BuildMultipart() {
  CMemXmlFile& head = *NewStream(m_pHead);
  CMemXmlFile& tail = *NewStream(m_pTail);
  const CStringA opening = trennic::BoundaryLine(false) + "\r\n";

  for (INT_PTR i = 0; i < m_astrFormNames.GetSize(); ++i) {
    if (i >= m_astrFormValues.GetSize()) AfxThrowInvalidArgException();
    const CStringA& name = m_astrFormNames[i];
    const CStringA& value = m_astrFormValues[i];
    if (name.Find('"') >= 0 || name.Find('\r') >= 0 || name.Find('\n') >= 0) Refuse(__LINE__, kBadFormName);
    if (trennic::HoldsBoundary(value.GetView())) Refuse(__LINE__, kBoundaryInPart);
    WriteText(head, opening);
    WriteText(head, trennic::HeaderLine(trennic::kHeaderFormData, "\"" + name + "\""));
    WriteText(head, "\r\n");
    WriteText(head, value);
    WriteText(head, "\r\n");
  }

  if (!m_pRoot->m_children.IsEmpty()) {
    CMemXmlFile xml;
    m_pRoot->WriteXml(xml, m_strDateKey);
    CStringA text;
    xml.SeekToBegin();
    const UINT length = static_cast<UINT>(xml.GetLength());
    xml.Read(text.GetBufferSetLength(static_cast<int>(length)), length);
    if (trennic::HoldsBoundary(text.GetView())) Refuse(__LINE__, kBoundaryInPart);
    WriteText(head, opening);
    WriteText(head, trennic::HeaderLine(trennic::kHeaderFormData, "\"datafile\""));
    WriteText(head, trennic::HeaderLine(trennic::kHeaderContentType, trennic::MimeTypeForCode(trennic::kContentTypeXml)));
    WriteText(head, "\r\n");
    WriteText(head, text);
  }

  if (!m_strDataPath.IsEmpty()) {
    WriteText(head, opening);
    WriteText(head, trennic::HeaderLine(trennic::kHeaderFormData, "\"binfile\""));
    WriteText(head, trennic::HeaderLine(trennic::kHeaderContentType, trennic::MimeTypeForFile(m_strDataPath)));
    WriteText(head, "\r\n");
    OpenDataFile();
    ScanDataFile();
  }

  WriteText(tail, "\r\n");
  WriteText(tail, trennic::BoundaryLine(true));
}

void CQelCmd::BuildUrlEncoded() {
  CMemXmlFile& head = *NewStream(m_pHead);
  const CStringA query = QueryText();
  if (!query.IsEmpty()) WriteText(head, query);
}

BOOL CQelCmd::ReadBody(BYTE* buffer, DWORD size, DWORD& count) {
  count = 0;
  m_dwLastError = 0;
  return Run(__LINE__, true, [&] {
    if (m_pHead != nullptr) count += m_pHead->Read(buffer, size);
    if (count < size && m_pDataFile != nullptr && m_dwRemaining > 0) {
      const DWORD want = std::min<DWORD>(m_dwRemaining, size - count);
      const UINT read = ReadFully(*m_pDataFile, buffer + count, want);
      if (read < want) {
        trennic::LogProcessError(__LINE__, kUnitQelCmd, kFileShrank);
        AfxThrowFileException(CFileException::endOfFile, ERROR_HANDLE_EOF, m_pDataFile->GetFilePath());
      }
      if (m_pFileScan && m_pFileScan->Feed({reinterpret_cast<const char*>(buffer + count), read})) {
        Refuse(__LINE__, kBoundaryInPart);
      }
      count += read;
      m_dwRemaining -= read;
    }
    if (count < size && m_pTail != nullptr) count += m_pTail->Read(buffer + count, size - count);
  });
}

BOOL CQelCmd::PrepareUsbRequest(int method, const char* url, BOOL framing) {
  m_dwLastError = 0;
  return Run(__LINE__, true, [&] {
    CloseBody();
    DWORD length = 0;
    if (method == kMethodPost) {
      BuildBody();
      length = GetRequestLength();
    }
    CStringA request;
    request.Format("%s%s %s USB\r\n", framing ? CStringA(kUsbFraming) + "\r\n" : CStringA(),
                   method == kMethodGet ? "GET" : "POST", url ? url : "");
    if (method == kMethodPost) {
      request += trennic::ContentLengthLine(length);
      request += "\r\n";
    }
    if (m_pHead == nullptr) m_pHead = new CMemXmlFile;
    m_pHead->PrependText(request);
    if (framing) {
      if (m_pTail == nullptr) m_pTail = new CMemXmlFile;
      m_pTail->SeekToEnd();
      m_pTail->Write(kUsbFraming, static_cast<UINT>(sizeof(kUsbFraming) - 1));
    }
    RewindBody();
  });
}
