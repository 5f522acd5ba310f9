// What every exported operation of the library shares: the C export marker,
// the conversions between handles and objects, and the shield that keeps
// exceptions inside the library.
//
// Each operation begins with AFX_MANAGE_STATE(AfxGetStaticModuleState()), so
// that it runs in this module's state whichever module called it, then
// answers a null handle with its neutral value, then does its work inside
// Shield: no exception ever crosses back into the caller, which is not
// written for them.
#pragma once

#include <new>

#include "classlib/exceptions.h"
#include "classlib/win_app.h"
#include "module_log.h"
#include "qel_cmd.h"
#include "qel_net.h"
#include "source_units.h"
#include "trennic/httpxmlapi.h"
#include "xml_node.h"

#define TRENNIC_EXPORT extern "C" __attribute__((visibility("default")))

namespace trennic {

// ERROR_INVALID_HANDLE: the last error the table reports for a null object.
inline constexpr DWORD kNullObjectError = 6;
// The status NetGetStatus reports for a null connection.
inline constexpr int kNullConnectionStatus = 404;

// Handles are the objects' CObject addresses, so that ObjDelete can take any
// of them and ask what it is.
inline CQelCmd* CmdOf(HQELCMD handle) { return static_cast<CQelCmd*>(reinterpret_cast<CObject*>(handle)); }
inline CQelNet* NetOf(HQELNET handle) { return static_cast<CQelNet*>(reinterpret_cast<CObject*>(handle)); }
inline CXmlNode* NodeOf(HXMLNODE handle) { return static_cast<CXmlNode*>(reinterpret_cast<CObject*>(handle)); }
inline HQELCMD HandleOf(CQelCmd* document) { return reinterpret_cast<HQELCMD>(static_cast<CObject*>(document)); }
inline HQELNET HandleOf(CQelNet* connection) { return reinterpret_cast<HQELNET>(static_cast<CObject*>(connection)); }
inline HXMLNODE HandleOf(CXmlNode* node) { return reinterpret_cast<HXMLNODE>(static_cast<CObject*>(node)); }

// A caller's text: null counts as empty.
inline LPCSTR TextOf(LPCSTR text) { return text != nullptr ? text : ""; }

// Logs what an operation raised under the start-up and table unit; a log
// line that cannot be made is dropped.
inline void LogRaised(const CException* exception, int line) noexcept {
  try {
    LogException(exception, line, kUnitHttpXml);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
}

// Runs `body` and answers its result, or `failure` when it raises (logged
// with `line`).
template <class Result, class Body>
Result Shield(Result failure, int line, Body&& body) noexcept {
  try {
    return body();
  } catch (CException* e) {
    LogRaised(e, line);
    e->Delete();
  } catch (const std::bad_alloc&) {
    const CMemoryException memory(FALSE);
    LogRaised(&memory, line);
  } catch (...) {
    const CException other(FALSE);
    LogRaised(&other, line);
  }
  return failure;
}

// The same for an operation without a result.
template <class Body>
void Shield(int line, Body&& body) noexcept {
  Shield(0, line, [&] {
    body();
    return 0;
  });
}

}  // namespace trennic
