// The SNMP manager library's exported surface: the value records that cross
// its boundary and its 16 exports.
//
// Nothing links the library by name: the settings plug-in loads Sorvald.so
// from its own folder for each query and binds the exports it needs by name.
// The typedefs below are the types such a caller binds.
//
// A handle comes from SNMPOpenA/W and goes with SNMPClose, and every call on
// it must come from the thread that opened it: the session's hidden window
// and its messages belong to that thread, and a request pumps them until
// its answer comes or its wait ends. Values and arrays handed out are the
// caller's until released with the release exports, on any thread, also
// after the session has closed. Failures are NULL or FALSE; no error code is
// set for the caller.
#pragma once

#include <cstddef>

#include "platform/base/record.h"
#include "platform/base/types.h"

// SNMPVALUE.type.
inline constexpr SHORT SNMPVALUE_INTEGER = 2;
inline constexpr SHORT SNMPVALUE_UNSIGNED32 = 3;
inline constexpr SHORT SNMPVALUE_COUNTER32 = 4;
inline constexpr SHORT SNMPVALUE_GAUGE32 = 5;
inline constexpr SHORT SNMPVALUE_TIMETICKS = 6;
inline constexpr SHORT SNMPVALUE_COUNTER64 = 7;
inline constexpr SHORT SNMPVALUE_OCTETS = 8;
inline constexpr SHORT SNMPVALUE_BITS = 9;
inline constexpr SHORT SNMPVALUE_OPAQUE = 10;
inline constexpr SHORT SNMPVALUE_NSAPADDR = 11;
inline constexpr SHORT SNMPVALUE_IPADDR = 12;
inline constexpr SHORT SNMPVALUE_NULL = 13;  // also every syntax not listed here
inline constexpr SHORT SNMPVALUE_NOSUCHOBJECT = 14;
inline constexpr SHORT SNMPVALUE_NOSUCHINSTANCE = 15;
inline constexpr SHORT SNMPVALUE_ENDOFMIBVIEW = 16;
inline constexpr SHORT SNMPVALUE_OID = 17;

// One value. For the number types `value` holds the number (the 32-bit
// types in its low half, the 64-bit counter whole); for the types with data
// it holds the element count. `data`: for types 8 to 12 a zero-terminated
// text (char from the A exports, WCHAR from the W exports; an IpAddress is
// its four bytes taken as text), for type 17 the OID's components (not
// terminated); null otherwise.
struct SNMPVALUE {
  SHORT type;
  union {
    LONG lValue;
    ULONG ulValue;
    ULONGLONG ullValue;
    ULONG count;
  } value;
  void* data;
};
NORVANE_RECORD_SIZE(SNMPVALUE, 24);
NORVANE_RECORD_OFFSET(SNMPVALUE, type, 0);
NORVANE_RECORD_OFFSET(SNMPVALUE, value, 8);
NORVANE_RECORD_OFFSET(SNMPVALUE, data, 16);
using PSNMPVALUE = SNMPVALUE*;

struct SNMPVALUES {
  DWORD count;
  SNMPVALUE* items;
};
NORVANE_RECORD_SIZE(SNMPVALUES, 16);
NORVANE_RECORD_OFFSET(SNMPVALUES, count, 0);
NORVANE_RECORD_OFFSET(SNMPVALUES, items, 8);
using PSNMPVALUES = SNMPVALUES*;

// SNMPOpenA/W's version.
inline constexpr WORD SNMP_VERSION_1 = 1;
inline constexpr WORD SNMP_VERSION_2C = 2;

extern "C" {

// 1, 2. Opens a session to the agent (an address or a name) with the
// community (may be null: the session then has no context, and every
// request on it fails). NULL for another version than 1 and 2, an empty
// agent, while another session of this process is open, or when the
// sockets, WinSNMP or the window cannot be had. The W form converts both
// texts with the ANSI code page.
HANDLE WINAPI SNMPOpenA(WORD wVersion, LPCSTR pszAgent, LPCSTR pszCommunity);
HANDLE WINAPI SNMPOpenW(WORD wVersion, LPCWSTR pszAgent, LPCWSTR pszCommunity);
// 3. Closes the session (null: nothing).
void WINAPI SNMPClose(HANDLE hSession);
// 4. Both time-outs become nMilliseconds / 10 (hundredths of a second) when
// that is above 0; an open session's entities take them at once.
void WINAPI SNMPSetTimeOut(HANDLE hSession, int nMilliseconds);
// 5. Both retry counts become nCount when it is above 0; an open session's
// entities take it at once.
void WINAPI SNMPSetRetryCount(HANDLE hSession, int nCount);
// 6, 7. TRUE with the value of the OID (dotted numbers or a MIB name) in
// *pValue, of which only the fields its type uses are written: pass a
// cleared record. FALSE for a null argument, a request that failed or a
// wait that ended without an answer.
BOOL WINAPI SNMPGetA(HANDLE hSession, LPCSTR pszOid, SNMPVALUE* pValue);
BOOL WINAPI SNMPGetW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUE* pValue);
// 8, 9. The same for the next OID after pszOid (that OID itself is not
// handed out).
BOOL WINAPI SNMPGetNextA(HANDLE hSession, LPCSTR pszOid, SNMPVALUE* pValue);
BOOL WINAPI SNMPGetNextW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUE* pValue);
// 10, 11. TRUE with the values of the subtree under pszOid in order, in an
// array the library allocates. The walk ends at the first OID outside the
// subtree, at an error status, at an exception value (endOfMibView,
// noSuchObject, noSuchInstance) or at an OID that does not follow the one
// asked after; none of these is kept. FALSE when nothing was kept.
BOOL WINAPI SNMPSubTreeA(HANDLE hSession, LPCSTR pszOid, SNMPVALUES* pValues);
BOOL WINAPI SNMPSubTreeW(HANDLE hSession, LPCWSTR pszOid, SNMPVALUES* pValues);
// 12, 13 (one function). Frees a value's data and clears the record; null:
// nothing. Only a record the library filled may be passed.
void WINAPI SNMPReleaseValueA(SNMPVALUE* pValue);
void WINAPI SNMPReleaseValueW(SNMPVALUE* pValue);
// 14, 15 (one function). Releases each value and frees the array: items
// null and count 0 after.
void WINAPI SNMPReleaseValuesA(SNMPVALUES* pValues);
void WINAPI SNMPReleaseValuesW(SNMPVALUES* pValues);
// 16. How long a request waits for its answer, in milliseconds; 0 (or less)
// starts no timer, and the wait then ends when WinSNMP's retries run out.
void WINAPI SNMPSetResponseWaitTime(HANDLE hSession, int nMilliseconds);

}  // extern "C"

// The exports' types, as a caller binds them.
using PFN_SNMPOpenA = HANDLE(WINAPI*)(WORD, LPCSTR, LPCSTR);
using PFN_SNMPOpenW = HANDLE(WINAPI*)(WORD, LPCWSTR, LPCWSTR);
using PFN_SNMPClose = void(WINAPI*)(HANDLE);
using PFN_SNMPSetTimeOut = void(WINAPI*)(HANDLE, int);
using PFN_SNMPSetRetryCount = void(WINAPI*)(HANDLE, int);
using PFN_SNMPGetA = BOOL(WINAPI*)(HANDLE, LPCSTR, SNMPVALUE*);
using PFN_SNMPGetW = BOOL(WINAPI*)(HANDLE, LPCWSTR, SNMPVALUE*);
using PFN_SNMPGetNextA = PFN_SNMPGetA;
using PFN_SNMPGetNextW = PFN_SNMPGetW;
using PFN_SNMPSubTreeA = BOOL(WINAPI*)(HANDLE, LPCSTR, SNMPVALUES*);
using PFN_SNMPSubTreeW = BOOL(WINAPI*)(HANDLE, LPCWSTR, SNMPVALUES*);
using PFN_SNMPReleaseValue = void(WINAPI*)(SNMPVALUE*);
using PFN_SNMPReleaseValues = void(WINAPI*)(SNMPVALUES*);
using PFN_SNMPSetResponseWaitTime = void(WINAPI*)(HANDLE, int);
