#include "error_mapping.h"

#include "platform/base/last_error.h"

namespace trennic {

DWORD ErrorFromException(const CException* exception) {
  if (exception == nullptr) return ERROR_INVALID_DATA;
  if (exception->IsKindOf(RUNTIME_CLASS(CInternetException))) {
    const DWORD error = static_cast<const CInternetException*>(exception)->m_dwError;
    return error != 0 ? error : ERROR_INVALID_DATA;
  }
  if (exception->IsKindOf(RUNTIME_CLASS(CFileException))) {
    const LONG error = static_cast<const CFileException*>(exception)->m_lOsError;
    return error > 0 ? static_cast<DWORD>(error) : ERROR_INVALID_DATA;
  }
  if (exception->IsKindOf(RUNTIME_CLASS(CMemoryException))) return ERROR_OUTOFMEMORY;
  if (exception->IsKindOf(RUNTIME_CLASS(CInvalidArgException))) return kErrorBadArguments;
  return ERROR_INVALID_DATA;
}

}  // namespace trennic
