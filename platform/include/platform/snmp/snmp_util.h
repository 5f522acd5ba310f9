// The SNMP utility calls (snmpapi) the SNMP library uses: its memory, and the
// OID record of the management calls.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

struct AsnObjectIdentifier {
  UINT idLength;
  UINT* ids;
};
static_assert(sizeof(AsnObjectIdentifier) == 16 && offsetof(AsnObjectIdentifier, ids) == 8);

extern "C" {

// SnmpUtilMemAlloc: nBytes of zeroed memory (a distinct block even for 0),
// or NULL when there is none.
LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes);
// SnmpUtilMemFree frees a block of SnmpUtilMemAlloc; NULL is ignored.
void WINAPI SnmpUtilMemFree(LPVOID pMem);

}  // extern "C"
