// WinSNMP: the SNMP manager calls of the WinSNMP interface (wsnmp32) that
// the SNMP library makes, for SNMP versions 1 and 2c over UDP.
//
// The model. An application starts WinSNMP (SnmpStartup) and opens sessions
// (SnmpOpen), each with a window and a message: every answer that arrives for
// the session, and every request that runs out of retries, is posted to that
// window as that message, and the application takes it with SnmpRecvMsg.
// Entities (the agent, the manager itself) and contexts (the community) are
// made from strings; variable-binding lists and PDUs are built, a PDU is sent
// from one entity to another in a context (SnmpSendMsg). Every handle belongs
// to the session it was made in and goes with it; handles are never reused,
// so a stale one stays invalid.
//
// Per application (the process) WinSNMP keeps its start-up count, the
// translate mode and the table of its sessions and their objects; nothing
// else. Each session has its own UDP socket and a thread that receives and
// retransmits for it on real time: a request is sent again when the agent
// entity's time-out passes without its answer, as often as the entity's
// retry count says, then it ends as a time-out.
//
// Matching. An answer is taken only as the answer to a request of the same
// session that is still outstanding: a RESPONSE PDU from that request's
// destination address and port, of its SNMP version, with its community and
// its request id. Anything else that arrives (another PDU type, a datagram
// that does not decode, an answer of a request that was answered or ran out
// of retries, or from another address) is dropped unseen.
//
// Translate modes. SNMPAPI_UNTRANSLATED_V1 and _V2 take entity strings as
// transport addresses (a dotted IPv4 address or a host name) and context
// strings as communities; the entities made under them speak version 1 and
// 2c. The agent's UDP port is machine.ini's SnmpPort (161 by default).
// SNMPAPI_TRANSLATED (the default) takes friendly names from a database that
// this machine does not have: every string is unknown there.
//
// Results. The calls return SNMPAPI_FAILURE (0) on failure and set the error
// that SnmpGetLastError answers: for the session when the call names one (or
// an object of one), and for the calling thread always. Memory that a call
// hands out in a descriptor (an OID, an octet string) is the caller's, to be
// released with SnmpFreeDescriptor; handles that a call hands out are the
// caller's, to be released with their free call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/types.h"
#include "platform/user/window_types.h"

using smiINT = std::int32_t;
using smiINT32 = std::int32_t;
using smiUINT32 = std::uint32_t;
using smiBYTE = std::uint8_t;
using smiTIMETICKS = smiUINT32;
using smiLPINT = smiINT*;
using smiLPINT32 = smiINT32*;
using smiLPUINT32 = smiUINT32*;
using smiLPBYTE = smiBYTE*;
using SNMPAPI_STATUS = smiUINT32;

struct smiOCTETS {
  smiUINT32 len;
  smiLPBYTE ptr;
};
static_assert(sizeof(smiOCTETS) == 16 && offsetof(smiOCTETS, ptr) == 8);
using smiLPOCTETS = smiOCTETS*;
using smiLPCOCTETS = const smiOCTETS*;

struct smiOID {
  smiUINT32 len;
  smiLPUINT32 ptr;
};
static_assert(sizeof(smiOID) == 16 && offsetof(smiOID, ptr) == 8);
using smiLPOID = smiOID*;
using smiLPCOID = const smiOID*;

struct smiCNTR64 {
  smiUINT32 hipart;
  smiUINT32 lopart;
};
static_assert(sizeof(smiCNTR64) == 8 && offsetof(smiCNTR64, lopart) == 4);

struct smiVALUE {
  smiUINT32 syntax;
  union {
    smiINT sNumber;
    smiUINT32 uNumber;
    smiCNTR64 hNumber;
    smiOCTETS string;
    smiOID oid;
    smiBYTE empty;
  } value;
};
static_assert(sizeof(smiVALUE) == 24 && offsetof(smiVALUE, value) == 8);
using smiLPVALUE = smiVALUE*;
using smiLPCVALUE = const smiVALUE*;

// Descriptors (smiOCTETS and smiOID share their layout) as SnmpFreeDescriptor
// takes them.
using smiLPOPAQUE = smiOCTETS*;

// Handles: distinct kinds, each a number WinSNMP gave out.
struct HSNMP_SESSION__;
struct HSNMP_ENTITY__;
struct HSNMP_CONTEXT__;
struct HSNMP_PDU__;
struct HSNMP_VBL__;
using HSNMP_SESSION = HSNMP_SESSION__*;
using HSNMP_ENTITY = HSNMP_ENTITY__*;
using HSNMP_CONTEXT = HSNMP_CONTEXT__*;
using HSNMP_PDU = HSNMP_PDU__*;
using HSNMP_VBL = HSNMP_VBL__*;
using LPHSNMP_SESSION = HSNMP_SESSION*;
using LPHSNMP_ENTITY = HSNMP_ENTITY*;
using LPHSNMP_CONTEXT = HSNMP_CONTEXT*;
using LPHSNMP_PDU = HSNMP_PDU*;
using LPHSNMP_VBL = HSNMP_VBL*;

inline constexpr SNMPAPI_STATUS SNMPAPI_FAILURE = 0;
inline constexpr SNMPAPI_STATUS SNMPAPI_SUCCESS = 1;

// Syntaxes (the BER tags of the values).
inline constexpr smiUINT32 SNMP_SYNTAX_INT = 0x02;
inline constexpr smiUINT32 SNMP_SYNTAX_INT32 = 0x02;
inline constexpr smiUINT32 SNMP_SYNTAX_BITS = 0x03;
inline constexpr smiUINT32 SNMP_SYNTAX_OCTETS = 0x04;
inline constexpr smiUINT32 SNMP_SYNTAX_NULL = 0x05;
inline constexpr smiUINT32 SNMP_SYNTAX_OID = 0x06;
inline constexpr smiUINT32 SNMP_SYNTAX_IPADDR = 0x40;
inline constexpr smiUINT32 SNMP_SYNTAX_CNTR32 = 0x41;
inline constexpr smiUINT32 SNMP_SYNTAX_GAUGE32 = 0x42;
inline constexpr smiUINT32 SNMP_SYNTAX_TIMETICKS = 0x43;
inline constexpr smiUINT32 SNMP_SYNTAX_OPAQUE = 0x44;
inline constexpr smiUINT32 SNMP_SYNTAX_NSAPADDR = 0x45;
inline constexpr smiUINT32 SNMP_SYNTAX_CNTR64 = 0x46;
inline constexpr smiUINT32 SNMP_SYNTAX_UINT32 = 0x47;
inline constexpr smiUINT32 SNMP_SYNTAX_NOSUCHOBJECT = 0x80;
inline constexpr smiUINT32 SNMP_SYNTAX_NOSUCHINSTANCE = 0x81;
inline constexpr smiUINT32 SNMP_SYNTAX_ENDOFMIBVIEW = 0x82;

// PDU types.
inline constexpr smiINT SNMP_PDU_GET = 0xA0;
inline constexpr smiINT SNMP_PDU_GETNEXT = 0xA1;
inline constexpr smiINT SNMP_PDU_RESPONSE = 0xA2;
inline constexpr smiINT SNMP_PDU_TRAP = 0xA7;

// SnmpStartup's levels, the translate modes and the retransmit modes.
inline constexpr smiUINT32 SNMPAPI_V2_SUPPORT = 2;
inline constexpr smiUINT32 SNMPAPI_TRANSLATED = 0;
inline constexpr smiUINT32 SNMPAPI_UNTRANSLATED_V1 = 1;
inline constexpr smiUINT32 SNMPAPI_UNTRANSLATED_V2 = 2;
inline constexpr smiUINT32 SNMPAPI_ON = 1;

// Errors (SnmpGetLastError).
inline constexpr smiUINT32 SNMPAPI_ALLOC_ERROR = 2;
inline constexpr smiUINT32 SNMPAPI_CONTEXT_INVALID = 3;
inline constexpr smiUINT32 SNMPAPI_CONTEXT_UNKNOWN = 4;
inline constexpr smiUINT32 SNMPAPI_ENTITY_INVALID = 5;
inline constexpr smiUINT32 SNMPAPI_ENTITY_UNKNOWN = 6;
inline constexpr smiUINT32 SNMPAPI_INDEX_INVALID = 7;
inline constexpr smiUINT32 SNMPAPI_NOOP = 8;
inline constexpr smiUINT32 SNMPAPI_OID_INVALID = 9;
inline constexpr smiUINT32 SNMPAPI_OPERATION_INVALID = 10;
inline constexpr smiUINT32 SNMPAPI_OUTPUT_TRUNCATED = 11;
inline constexpr smiUINT32 SNMPAPI_PDU_INVALID = 12;
inline constexpr smiUINT32 SNMPAPI_SESSION_INVALID = 13;
inline constexpr smiUINT32 SNMPAPI_SYNTAX_INVALID = 14;
inline constexpr smiUINT32 SNMPAPI_VBL_INVALID = 15;
inline constexpr smiUINT32 SNMPAPI_MODE_INVALID = 16;
inline constexpr smiUINT32 SNMPAPI_SIZE_INVALID = 17;
inline constexpr smiUINT32 SNMPAPI_NOT_INITIALIZED = 18;
inline constexpr smiUINT32 SNMPAPI_HWND_INVALID = 20;
inline constexpr smiUINT32 SNMPAPI_OTHER_ERROR = 99;
inline constexpr smiUINT32 SNMPAPI_TL_RESOURCE_ERROR = 103;
inline constexpr smiUINT32 SNMPAPI_TL_UNDELIVERABLE = 104;
inline constexpr smiUINT32 SNMPAPI_TL_TIMEOUT = 108;
inline constexpr smiUINT32 SNMPAPI_TL_PDU_TOO_BIG = 109;

// The longest OID WinSNMP takes, in components.
inline constexpr smiUINT32 MAXOBJIDSIZE = 128;

extern "C" {

// ---- Start-up and clean-up ----

// SnmpStartup starts WinSNMP for the application (once more: the calls are
// counted) and tells what it offers: version 2.0, level SNMPAPI_V2_SUPPORT,
// the translate mode in force and SNMPAPI_ON (retransmission). Each output
// may be null. Always SNMPAPI_SUCCESS.
SNMPAPI_STATUS WINAPI SnmpStartup(smiLPUINT32 nMajorVersion, smiLPUINT32 nMinorVersion, smiLPUINT32 nLevel,
                                  smiLPUINT32 nTranslateMode, smiLPUINT32 nRetransmitMode);

// SnmpCleanup ends one start-up. The last one closes every session of the
// application (as SnmpClose) and puts the translate mode back to
// SNMPAPI_TRANSLATED. SNMPAPI_NOT_INITIALIZED without a start-up.
SNMPAPI_STATUS WINAPI SnmpCleanup();

// SnmpSetTranslateMode sets the mode for the entities and contexts made from
// now on (SNMPAPI_MODE_INVALID for another value).
SNMPAPI_STATUS WINAPI SnmpSetTranslateMode(smiUINT32 nTranslateMode);

// SnmpGetLastError: the last error of the session, or of the calling thread
// for a null session; SNMPAPI_SESSION_INVALID for a session that is none.
SNMPAPI_STATUS WINAPI SnmpGetLastError(HSNMP_SESSION session);

// Every call below fails with SNMPAPI_NOT_INITIALIZED while WinSNMP is not
// started, except the OID and descriptor helpers, which need no start-up.

// ---- Sessions ----

// SnmpOpen opens a session whose answers and time-outs are posted to hWnd
// as wMsg (wParam and lParam 0; SnmpRecvMsg tells what came). The window
// must exist (SNMPAPI_HWND_INVALID); SNMPAPI_TL_RESOURCE_ERROR when no
// socket or thread can be had.
HSNMP_SESSION WINAPI SnmpOpen(HWND hWnd, UINT wMsg);

// SnmpClose closes the session: its outstanding requests end unanswered,
// nothing more is posted, and every handle made in it is freed.
SNMPAPI_STATUS WINAPI SnmpClose(HSNMP_SESSION session);

// ---- Entities and contexts ----

// SnmpStrToEntity makes an entity of the address in `string` under the
// translate mode (SNMPAPI_ENTITY_UNKNOWN for a string that is no address or
// name that resolves to IPv4, and for every string when translated), with a
// time-out of 100 hundredths of a second and 3 retries.
HSNMP_ENTITY WINAPI SnmpStrToEntity(HSNMP_SESSION session, LPCSTR string);
// SnmpFreeEntity releases one hold on the entity (SnmpStrToEntity and every
// SnmpRecvMsg that hands it out give one); the last release frees it.
SNMPAPI_STATUS WINAPI SnmpFreeEntity(HSNMP_ENTITY entity);
// SnmpEntityToStr writes the entity's address in dotted form and returns the
// bytes written with the terminator. A buffer of `size` bytes that is too
// short gets what fits and a terminator, with SNMPAPI_OUTPUT_TRUNCATED.
SNMPAPI_STATUS WINAPI SnmpEntityToStr(HSNMP_ENTITY entity, smiUINT32 size, LPSTR string);
// SnmpSetTimeout: how long each transmission of a request to the entity
// waits for its answer, in hundredths of a second (0 counts as 1).
SNMPAPI_STATUS WINAPI SnmpSetTimeout(HSNMP_ENTITY hEntity, smiTIMETICKS nPolicyTimeout);
// SnmpSetRetry: how often a request to the entity is sent again.
SNMPAPI_STATUS WINAPI SnmpSetRetry(HSNMP_ENTITY hEntity, smiUINT32 nPolicyRetry);

// SnmpStrToContext makes a context of the community in `string` (untranslated
// modes; at most 255 bytes, SNMPAPI_CONTEXT_INVALID otherwise;
// SNMPAPI_CONTEXT_UNKNOWN when translated).
HSNMP_CONTEXT WINAPI SnmpStrToContext(HSNMP_SESSION session, smiLPCOCTETS string);
// SnmpFreeContext: as SnmpFreeEntity, for contexts.
SNMPAPI_STATUS WINAPI SnmpFreeContext(HSNMP_CONTEXT context);

// ---- OIDs and descriptors (no start-up needed) ----

// SnmpStrToOid reads dotted numbers ("1.3.6.1.2.1.1.1.0": digits, one dot
// between components, each component 32 bits, an OID that BER can carry)
// into dstOID, whose array is allocated for it; returns the number of
// components. SNMPAPI_OID_INVALID otherwise, with dstOID untouched.
SNMPAPI_STATUS WINAPI SnmpStrToOid(LPCSTR string, smiLPOID dstOID);
// SnmpOidCopy copies srcOID into dstOID (a new array) and returns the number
// of components; SNMPAPI_OID_INVALID for an empty or overlong source.
SNMPAPI_STATUS WINAPI SnmpOidCopy(smiLPOID srcOID, smiLPOID dstOID);
// SnmpOidCompare compares the first maxlen components (all of them for 0)
// of both OIDs component by component; a shorter OID that is a prefix of
// the other is less. *result < 0, 0 or > 0. SNMPAPI_SIZE_INVALID for a
// maxlen above MAXOBJIDSIZE.
SNMPAPI_STATUS WINAPI SnmpOidCompare(smiLPCOID xOID, smiLPCOID yOID, smiUINT32 maxlen, smiLPINT result);
// SnmpFreeDescriptor frees the array of an OID or octets descriptor that
// WinSNMP allocated and clears the descriptor. SNMPAPI_SYNTAX_INVALID for a
// syntax that has no descriptor.
SNMPAPI_STATUS WINAPI SnmpFreeDescriptor(smiUINT32 syntax, smiLPOPAQUE descriptor);

// ---- Variable-binding lists ----

// SnmpCreateVbl makes a list: empty with a null name, otherwise one binding
// of the name and the value (NULL for a null value). SNMPAPI_OID_INVALID,
// SNMPAPI_SYNTAX_INVALID for a name or value that cannot be sent.
HSNMP_VBL WINAPI SnmpCreateVbl(HSNMP_SESSION session, smiLPCOID name, smiLPCVALUE value);
SNMPAPI_STATUS WINAPI SnmpFreeVbl(HSNMP_VBL vbl);
// SnmpCountVbl: the number of bindings; an empty list gives 0 with
// SNMPAPI_NOOP.
SNMPAPI_STATUS WINAPI SnmpCountVbl(HSNMP_VBL vbl);
// SnmpGetVb copies binding `index` (from 1) out: the name, and the value,
// whose descriptor (if its syntax has one) is allocated for the caller.
// SNMPAPI_INDEX_INVALID outside 1 to the count.
SNMPAPI_STATUS WINAPI SnmpGetVb(HSNMP_VBL vbl, smiUINT32 index, smiLPOID name, smiLPVALUE value);

// ---- PDUs ----

// SnmpCreatePdu makes a PDU of a type (GET, GETNEXT or RESPONSE; else
// SNMPAPI_PDU_INVALID) with a copy of the list's bindings (none for a null
// list).
HSNMP_PDU WINAPI SnmpCreatePdu(HSNMP_SESSION session, smiINT PDU_type, smiINT32 request_id, smiINT error_status,
                               smiINT error_index, HSNMP_VBL varbindlist);
// SnmpGetPduData reads the PDU's fields into the outputs that are not null;
// *varbindlist gets a new list of the PDU's bindings, the caller's.
SNMPAPI_STATUS WINAPI SnmpGetPduData(HSNMP_PDU PDU, smiLPINT PDU_type, smiLPINT32 request_id, smiLPINT error_status,
                                     smiLPINT error_index, LPHSNMP_VBL varbindlist);
SNMPAPI_STATUS WINAPI SnmpFreePdu(HSNMP_PDU PDU);

// ---- Sending and receiving ----

// SnmpSendMsg sends a GET or GETNEXT PDU (else SNMPAPI_PDU_INVALID) to
// dstEntity in the context, in the version of dstEntity, and keeps it
// outstanding for its answer (see the top of this file). srcEntity is the
// manager's own and must be an entity of the session; context is required.
// SNMPAPI_TL_PDU_TOO_BIG for a message beyond one datagram,
// SNMPAPI_TL_UNDELIVERABLE when the datagram cannot be sent.
SNMPAPI_STATUS WINAPI SnmpSendMsg(HSNMP_SESSION session, HSNMP_ENTITY srcEntity, HSNMP_ENTITY dstEntity,
                                  HSNMP_CONTEXT context, HSNMP_PDU PDU);

// SnmpRecvMsg takes the session's oldest arrival. An answer: SNMPAPI_SUCCESS
// with its source (the request's destination entity), its destination (the
// request's source entity), its context and a new PDU of the answer. A
// request that ran out of retries: SNMPAPI_FAILURE with SNMPAPI_TL_TIMEOUT,
// and the outputs as for an answer but with a PDU of the request itself,
// so that the caller knows which one ended. Either way the entities, the
// context and the PDU handed out are the caller's to free. Nothing waiting:
// SNMPAPI_NOOP, with the outputs null.
SNMPAPI_STATUS WINAPI SnmpRecvMsg(HSNMP_SESSION session, LPHSNMP_ENTITY srcEntity, LPHSNMP_ENTITY dstEntity,
                                  LPHSNMP_CONTEXT context, LPHSNMP_PDU PDU);

}  // extern "C"
