// SnmpUtilMemAlloc and SnmpUtilMemFree.
#include "platform/snmp/snmp_util.h"

#include <cstdlib>

extern "C" {

// Zero bytes is raised to one, so even an empty request returns a zeroed block that
// SnmpUtilMemFree can release.
LPVOID WINAPI SnmpUtilMemAlloc(UINT nBytes) { return std::calloc(nBytes == 0 ? 1 : nBytes, 1); }

void WINAPI SnmpUtilMemFree(LPVOID pMem) { std::free(pMem); }

}  // extern "C"
