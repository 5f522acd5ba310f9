// CMemFile: a file in memory, with MFC's semantics for the members the
// modules call.
//
// The buffer grows in steps of the growth size given at construction (1024
// bytes by default): a write that passes its end enlarges it to the next
// multiple of the step. The position may be set past the end; reading there
// gives 0 bytes, writing there fills the gap with zeros first. A seek to a
// position before the start throws CFileException* (badSeek); memory that
// cannot be had throws CMemoryException*. Close frees the memory and leaves
// an empty file at position 0. Flush does nothing.
#pragma once

#include <cstddef>

#include "classlib/file.h"

class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)

 public:
  explicit CMemFile(UINT nGrowBytes = 1024);
  ~CMemFile() override;

  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetLength() const override { return m_nFileSize; }
  void SetLength(ULONGLONG dwNewLen) override;
  ULONGLONG GetPosition() const override { return m_nPosition; }
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }

 protected:
  // Makes the buffer hold at least `size` bytes, in whole growth steps.
  void GrowFile(std::size_t size);

  UINT m_nGrowBytes;
  std::size_t m_nPosition = 0;
  std::size_t m_nBufferSize = 0;
  std::size_t m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
};
