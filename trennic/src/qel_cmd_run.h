// How a document operation runs: every exception is caught inside, the first
// error of a failure is kept as the last error and logged, and a failed body
// operation closes the body.
#pragma once

#include <new>

#include "classlib/exceptions.h"
#include "qel_cmd.h"

template <class Body>
BOOL CQelCmd::Run(int line, bool closes_body, Body&& body) {
  try {
    body();
    return m_dwLastError == 0;
  } catch (CException* e) {
    Record(e, line);
    e->Delete();
  } catch (const std::bad_alloc&) {
    CMemoryException memory(FALSE);
    Record(&memory, line);
  } catch (...) {
    CException other(FALSE);
    Record(&other, line);
  }
  if (closes_body) CloseBody();
  return FALSE;
}
