#include "classlib/file.h"

#include "platform/base/last_error.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/handle.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

DWORD AccessOf(UINT flags) {
  switch (flags & 0x3) {
    case CFile::modeRead: return GENERIC_READ;
    case CFile::modeWrite: return GENERIC_WRITE;
    default: return GENERIC_READ | GENERIC_WRITE;
  }
}

DWORD ShareOf(UINT flags) {
  switch (flags & 0x70) {
    case CFile::shareDenyWrite: return FILE_SHARE_READ;
    case CFile::shareDenyRead: return FILE_SHARE_WRITE;
    case CFile::shareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: return 0;  // shareCompat, shareExclusive
  }
}

DWORD DispositionOf(UINT flags) {
  if (flags & CFile::modeCreate) return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
  return OPEN_EXISTING;
}

}  // namespace

CFile::CFile(LPCWSTR lpszFileName, UINT nOpenFlags) {
  CFileException* error = new CFileException();
  if (!Open(lpszFileName, nOpenFlags, error)) throw error;
  error->Delete();
}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile(CStringW(lpszFileName).GetString(), nOpenFlags) {}

CFile::~CFile() {
  if (m_hFile != hFileNull) CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (m_hFile != hFileNull) Abort();
  m_strFileName = lpszFileName;
  HANDLE file = CreateFileW(m_strFileName.GetString(), AccessOf(nOpenFlags), ShareOf(nOpenFlags), nullptr,
                            DispositionOf(nOpenFlags), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (pError != nullptr) {
      pError->m_lOsError = static_cast<LONG>(error);
      pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
      pError->m_strFileName = m_strFileName;
    }
    return FALSE;
  }
  m_hFile = file;
  return TRUE;
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  return Open(CStringW(lpszFileName).GetString(), nOpenFlags, pError);
}

void CFile::ThrowLastError() const {
  const LONG error = static_cast<LONG>(GetLastError());
  AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName.GetString());
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  DWORD read = 0;
  if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
  return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  DWORD written = 0;
  if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
  if (written != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName.GetString());
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  LARGE_INTEGER distance{};
  distance.QuadPart = lOff;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_hFile, distance, &position, nFrom)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError();
  return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  Seek(static_cast<LONGLONG>(dwNewLen), begin);
  if (!SetEndOfFile(m_hFile)) ThrowLastError();
}

ULONGLONG CFile::GetPosition() const {
  LARGE_INTEGER distance{};
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(m_hFile, distance, &position, current)) ThrowLastError();
  return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush() {
  if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
  if (m_hFile == hFileNull) return;
  HANDLE file = m_hFile;
  m_hFile = hFileNull;
  if (!CloseHandle(file)) ThrowLastError();
}

void CFile::Abort() {
  if (m_hFile == hFileNull) return;
  CloseHandle(m_hFile);
  m_hFile = hFileNull;
}
