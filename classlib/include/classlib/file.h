// CFile: a file on the platform's CreateFileW, with MFC's semantics for the
// members the modules call.
//
// Open flags: one of modeRead, modeWrite, modeReadWrite; one share mode
// (shareExclusive and shareCompat refuse others every access, shareDenyWrite
// lets others read, shareDenyRead lets others write, shareDenyNone lets
// them do both); modeCreate makes the file or empties an existing one, and
// with modeNoTruncate keeps an existing one as it is; without modeCreate the
// file must exist. typeBinary is accepted (files have no text mode here).
// Paths are native paths: wide as they are, ANSI through the ANSI code page.
//
// Failures. Open returns FALSE and, when given one, fills the caller's
// CFileException with the cause, the Win32 error and the file name; the
// constructor that opens throws that exception instead. Read, Write, Seek,
// SetLength, Flush and Close throw CFileException* on failure. Read returns
// the bytes it read: fewer than asked only at the end of the file. Write
// writes everything or throws (diskFull when the system wrote less).
// Abort and the destructor close without throwing.
#pragma once

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "classlib/object.h"

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

  static inline HANDLE const hFileNull = INVALID_HANDLE_VALUE;

  CFile() = default;
  // Takes over an open handle, which the object closes.
  explicit CFile(HANDLE hFile) : m_hFile(hFile) {}
  CFile(LPCWSTR lpszFileName, UINT nOpenFlags);
  CFile(LPCSTR lpszFileName, UINT nOpenFlags);
  ~CFile() override;

  virtual BOOL Open(LPCWSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

  virtual UINT Read(void* lpBuf, UINT nCount);
  virtual void Write(const void* lpBuf, UINT nCount);
  virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG dwNewLen);
  virtual ULONGLONG GetPosition() const;
  virtual void Flush();
  virtual void Close();
  virtual void Abort();

  const CStringW& GetFilePath() const { return m_strFileName; }

  HANDLE m_hFile = hFileNull;

 protected:
  // Throws the file exception of the thread's last error for this file.
  [[noreturn]] void ThrowLastError() const;

  CStringW m_strFileName;
};
