#include "classlib/mem_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::~CMemFile() { Close(); }

void CMemFile::GrowFile(std::size_t size) {
  if (size <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  const std::size_t steps = size / m_nGrowBytes + (size % m_nGrowBytes != 0 ? 1 : 0);
  if (steps > std::numeric_limits<std::size_t>::max() / m_nGrowBytes) AfxThrowMemoryException();
  const std::size_t new_size = steps * m_nGrowBytes;
  auto* buffer = static_cast<BYTE*>(std::realloc(m_lpBuffer, new_size));
  if (buffer == nullptr) AfxThrowMemoryException();
  m_lpBuffer = buffer;
  m_nBufferSize = new_size;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (nCount == 0 || m_nPosition >= m_nFileSize) return 0;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  const std::size_t count = std::min<std::size_t>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, count);
  m_nPosition += count;
  return static_cast<UINT>(count);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  if (lpBuf == nullptr) AfxThrowInvalidArgException();
  if (m_nPosition > std::numeric_limits<std::size_t>::max() - nCount) AfxThrowMemoryException();
  const std::size_t end = m_nPosition + nCount;
  GrowFile(end);
  // A position set past the end leaves a gap, which reads as zeros.
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = 0;
  if (nFrom == current)
    base = static_cast<LONGLONG>(m_nPosition);
  else if (nFrom == end)
    base = static_cast<LONGLONG>(m_nFileSize);
  else if (nFrom != begin)
    AfxThrowInvalidArgException();
  if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > std::numeric_limits<LONGLONG>::max() - lOff)) {
    AfxThrowFileException(CFileException::badSeek);
  }
  m_nPosition = static_cast<std::size_t>(base + lOff);
  return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  if (dwNewLen > std::numeric_limits<std::size_t>::max()) AfxThrowMemoryException();
  const auto size = static_cast<std::size_t>(dwNewLen);
  GrowFile(size);
  if (size > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, size - m_nFileSize);
  if (m_nPosition > size) m_nPosition = size;
  m_nFileSize = size;
}

void CMemFile::Close() {
  std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nBufferSize = 0;
  m_nFileSize = 0;
  m_nPosition = 0;
}
