// The SNMP management call (mgmtapi) the SNMP library uses: OIDs from MIB
// names.
#pragma once

#include "platform/base/types.h"
#include "platform/snmp/snmp_util.h"

extern "C" {

// SnmpMgrStrToOid reads an OID written with MIB names or numbers, one label
// between dots. A text that starts with a dot is read from the root
// (".iso.org.dod.internet.mgmt.mib-2.system.sysDescr.0"); any other is read
// under mib-2, 1.3.6.1.2.1 ("system.sysDescr.0", "1.1.0"). A name is looked
// up among the children of the label before it; the names known are those
// from iso down to mib-2 (iso, org, dod, internet, directory, mgmt,
// experimental, private, enterprises, mib-2) and the system group (system,
// sysDescr, sysObjectID, sysUpTime, sysContact, sysName, sysLocation,
// sysServices, sysORLastChange, sysORTable), matched with case. TRUE with
// oid->ids allocated by SnmpUtilMemAlloc (the caller frees it with
// SnmpUtilMemFree); FALSE for an unknown name, an empty label, a number
// beyond 32 bits, or more than 128 components, with *oid untouched.
BOOL WINAPI SnmpMgrStrToOid(LPSTR string, AsnObjectIdentifier* oid);

}  // extern "C"
