// CArchive: the class library's archive over a CFile, with MFC's semantics for
// the members the modules call: 32-bit integers and wide strings, little-endian.
//
// A string is stored in MFC's wide form:
//
//   FF FE FF  <length>  <length UTF-16LE characters, no terminator>
//   length:   one byte when below 0xFF;
//             else FF and a 16-bit length when below 0xFFFE;
//             else FF FF FF (after the FF) and a 32-bit length.
//
// so an empty string is FF FE FF 00. Loading also takes a string without the
// FF FE FF tag, whose length then counts bytes of the ANSI code page, as MFC
// reads what its ANSI builds wrote.
//
// Loading is bounded: a count that asks for more bytes than the file has left
// after the position throws CArchiveException* (endOfFile) before anything is
// allocated, and so does an integer cut off by the end. Storing to an archive
// made for loading, or loading from one made for storing, throws
// CArchiveException* (readOnly / writeOnly). File errors pass through as the
// file's CFileException*.
#pragma once

#include "classlib/cstring.h"
#include "classlib/exceptions.h"
#include "classlib/file.h"

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)

 public:
  enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

  explicit CArchiveException(int cause = none, LPCWSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}

  int m_cause;
  CStringW m_strFileName;
};

[[noreturn]] void AfxThrowArchiveException(int cause, LPCWSTR lpszArchiveName = nullptr);

class CArchive {
 public:
  enum Mode : UINT { store = 0, load = 1 };

  // The file stays the caller's; the buffer size and buffer are accepted for
  // MFC's signature (the archive writes through to the file).
  CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
  ~CArchive() = default;
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  BOOL IsLoading() const { return m_nMode == load; }
  BOOL IsStoring() const { return m_nMode == store; }
  CFile* GetFile() const { return m_pFile; }

  // Nothing is held back, so these only end the archive's use.
  void Flush() {}
  void Close() { m_pFile = nullptr; }

  CArchive& operator<<(int value);
  CArchive& operator<<(const CStringW& value);
  CArchive& operator>>(int& value);
  CArchive& operator>>(CStringW& value);

  void Write(const void* lpBuf, UINT nMax);
  // Reads exactly nMax bytes or throws endOfFile.
  void ReadExactly(void* lpBuf, UINT nMax);

 private:
  // Bytes between the file's position and its end.
  ULONGLONG BytesLeft() const;
  void CheckMode(UINT wanted) const;

  CFile* m_pFile;
  UINT m_nMode;
};
