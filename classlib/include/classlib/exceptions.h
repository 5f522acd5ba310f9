// The exception classes, thrown and caught as MFC does it: by pointer.
//
//   try {
//     file.Open(...);
//   } catch (CException* e) {
//     ... e->GetRuntimeClass()->m_lpszClassName, e->GetErrorMessage(...) ...
//     e->Delete();
//   }
//
// Every exception is thrown as a pointer made with `new` (Delete() frees it),
// except the memory exception, which is one object made in advance, because
// the memory for a new one is what is missing; its Delete() does nothing.
// A catch site ends with e->Delete(), never with `delete e`.
//
// Messages. GetErrorMessage writes a message into the caller's buffer (cut to
// nMaxError - 1 characters and terminated) and says whether the exception has
// one. File exceptions have one, naming the cause and the file; memory and
// invalid-argument exceptions carry none here; an internet exception has the
// text of its WinInet error, and none for a system code (the platform has no
// message table of system errors).
#pragma once

#include "classlib/cstring.h"
#include "classlib/object.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)

 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}

  // Frees the exception when it was made with `new`; nothing otherwise.
  void Delete();

  // FALSE (and an empty buffer) for an exception without a message.
  virtual BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;

  BOOL m_bAutoDelete;
};

// The exceptions that MFC raises without any detail.
class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)

 public:
  explicit CSimpleException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
};

class CMemoryException : public CSimpleException {
  DECLARE_DYNAMIC(CMemoryException)

 public:
  explicit CMemoryException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
};

class CInvalidArgException : public CSimpleException {
  DECLARE_DYNAMIC(CInvalidArgException)

 public:
  explicit CInvalidArgException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)

 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  // lOsError is the operating system's (Win32) error code, -1 when there is none.
  explicit CFileException(int cause = none, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // The cause that a Win32 error code stands for (genericException for codes
  // without one of their own).
  static int OsErrorToException(LONG lOsError);

  BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

  int m_cause;
  LONG m_lOsError;
  CStringW m_strFileName;
};

// An error of the WinInet layer: its code (ERROR_INTERNET_*, or a system code)
// and the request's context value.
class CInternetException : public CException {
  DECLARE_DYNAMIC(CInternetException)

 public:
  explicit CInternetException(DWORD dwError) : m_dwError(dwError) {}

  // The text of the WinInet error; FALSE and an empty buffer for a code
  // without one.
  BOOL GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

  DWORD_PTR m_dwContext = 0;
  DWORD m_dwError;
};

// The throwing helpers; none of them returns. AfxThrowInternetException with
// an error of 0 throws the thread's last error.
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCWSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError);
