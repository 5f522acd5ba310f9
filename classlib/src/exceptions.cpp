#include "classlib/exceptions.h"

#include <algorithm>
#include <string_view>

#include "internet_error_texts.h"
#include "platform/base/last_error.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CInternetException, CException)

namespace {

// Copies `text` into the caller's buffer, cut to fit its terminator.
void CopyMessage(std::u16string_view text, LPWSTR buffer, UINT size) {
  if (buffer == nullptr || size == 0) return;
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
}

}  // namespace

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  CopyMessage(u"", lpszError, nMaxError);
  return FALSE;
}

int CFileException::OsErrorToException(LONG lOsError) {
  switch (static_cast<DWORD>(lOsError)) {
    case ERROR_SUCCESS: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT: return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
  }
}

BOOL CFileException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  const CStringW file = m_strFileName.IsEmpty() ? CStringW(u"an unnamed file") : m_strFileName;
  CStringW text;
  switch (m_cause) {
    case none: text = u"No file error occurred."; break;
    case fileNotFound: text.Format(u"The file %s does not exist.", file); break;
    case badPath: text.Format(u"The path of %s is not valid.", file); break;
    case tooManyOpenFiles: text.Format(u"Too many files are open to open %s.", file); break;
    case accessDenied: text.Format(u"Access to %s was denied.", file); break;
    case invalidFile: text.Format(u"The handle of %s is not a valid file handle.", file); break;
    case removeCurrentDir: text = u"The current folder cannot be removed."; break;
    case directoryFull: text.Format(u"The folder has no room for %s.", file); break;
    case badSeek: text.Format(u"The file position of %s could not be set.", file); break;
    case hardIO: text.Format(u"A device error occurred on %s.", file); break;
    case sharingViolation: text.Format(u"%s is in use in a way that does not allow this access.", file); break;
    case lockViolation: text.Format(u"A locked region of %s was reached.", file); break;
    case diskFull: text.Format(u"The disk is full while writing %s.", file); break;
    case endOfFile: text.Format(u"%s ended before all of it was read.", file); break;
    default: text.Format(u"An error occurred on %s.", file); break;
  }
  CopyMessage(text.GetView(), lpszError, nMaxError);
  return TRUE;
}

BOOL CInternetException::GetErrorMessage(LPWSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  const std::u16string_view text = classlib_internal::InternetErrorText(m_dwError);
  CopyMessage(text, lpszError, nMaxError);
  return text.empty() ? FALSE : TRUE;
}

void AfxThrowMemoryException() {
  // One object outside the heap, never freed: at the time of the failure
  // there may be no memory for a new exception.
  static CMemoryException the_exception(FALSE);
  throw &the_exception;
}

void AfxThrowInvalidArgException() { throw new CInvalidArgException(); }

void AfxThrowFileException(int cause, LONG lOsError, LPCWSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError) {
  // As in MFC, a code of 0 stands for the thread's last error.
  CInternetException* exception = new CInternetException(dwError != 0 ? dwError : GetLastError());
  exception->m_dwContext = dwContext;
  throw exception;
}
