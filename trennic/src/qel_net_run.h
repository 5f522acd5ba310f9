// How a connection's operations run: every exception is caught inside, the
// first error of the request is kept as the last error, and the exception is
// logged with the source line of the step.
#pragma once

#include <new>

#include "classlib/exceptions.h"
#include "qel_net.h"

template <class Body>
BOOL CQelNet::Run(int line, Body&& body) {
  try {
    body();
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
  return m_dwLastError.load() == 0;
}
