// Security identifiers, access control lists and the security calls the
// system makes on printers (advapi32 subset).
//
// Records are Windows' byte layouts. SIDs, ACLs and self-relative security
// descriptors are flat byte records; their parts are found through offsets
// and sizes stored in them, never through pointers.
//
// Accounts. The local system account is S-1-5-18. A POSIX account of this
// machine is S-1-5-21-<m1>-<m2>-<m3>-<uid + 1000>, where m1..m3 are the
// machine's numbers, chosen at random once and kept in spooler.db. A caller
// acting as a POSIX account is also in Everyone (S-1-1-0) and Authenticated
// Users (S-1-5-11), and in Administrators (S-1-5-32-544) when it is root or
// owns the machine root folder. The system account is in all three groups.
//
// Objects. Only printers carry security descriptors here (SE_PRINTER). POSIX
// files carry no ACLs, so SE_FILE_OBJECT is answered with ERROR_NOT_SUPPORTED
// rather than with a made-up descriptor.
#pragma once

#include <optional>

#include "platform/base/record.h"
#include "platform/base/types.h"
#include "platform/kernel/file_io.h"  // GENERIC_READ, GENERIC_WRITE
#include "platform/kernel/sync.h"  // SYNCHRONIZE, STANDARD_RIGHTS_REQUIRED

using PULONG = ULONG*;

// ---- Identifiers ----

struct SID_IDENTIFIER_AUTHORITY {
  BYTE Value[6];  // big-endian 48-bit number
};
NORVANE_RECORD_SIZE(SID_IDENTIFIER_AUTHORITY, 6);
using PSID_IDENTIFIER_AUTHORITY = SID_IDENTIFIER_AUTHORITY*;

// A SID is a variable-length record: SubAuthorityCount entries follow the
// header. Callers hold it as PSID and size it with GetLengthSid.
struct SID {
  BYTE Revision;
  BYTE SubAuthorityCount;
  SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
  DWORD SubAuthority[1];
};
NORVANE_RECORD_SIZE(SID, 12);
NORVANE_RECORD_OFFSET(SID, SubAuthorityCount, 1);
NORVANE_RECORD_OFFSET(SID, IdentifierAuthority, 2);
NORVANE_RECORD_OFFSET(SID, SubAuthority, 8);
using PSID = void*;

inline constexpr BYTE SID_REVISION = 1;
inline constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
inline constexpr DWORD SECURITY_MAX_SID_SIZE = 68;

// Identifier authorities, as AllocateAndInitializeSid takes them.
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NULL_SID_AUTHORITY = {{0, 0, 0, 0, 0, 0}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_WORLD_SID_AUTHORITY = {{0, 0, 0, 0, 0, 1}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_LOCAL_SID_AUTHORITY = {{0, 0, 0, 0, 0, 2}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_CREATOR_SID_AUTHORITY = {{0, 0, 0, 0, 0, 3}};
inline constexpr SID_IDENTIFIER_AUTHORITY SECURITY_NT_AUTHORITY = {{0, 0, 0, 0, 0, 5}};

inline constexpr DWORD SECURITY_WORLD_RID = 0;
inline constexpr DWORD SECURITY_CREATOR_OWNER_RID = 0;
inline constexpr DWORD SECURITY_AUTHENTICATED_USER_RID = 11;
inline constexpr DWORD SECURITY_LOCAL_SYSTEM_RID = 18;
inline constexpr DWORD SECURITY_NT_NON_UNIQUE = 21;
inline constexpr DWORD SECURITY_BUILTIN_DOMAIN_RID = 32;
inline constexpr DWORD DOMAIN_ALIAS_RID_ADMINS = 544;
inline constexpr DWORD DOMAIN_ALIAS_RID_USERS = 545;

enum SID_NAME_USE : int {
  SidTypeUser = 1,
  SidTypeGroup,
  SidTypeDomain,
  SidTypeAlias,
  SidTypeWellKnownGroup,
  SidTypeDeletedAccount,
  SidTypeInvalid,
  SidTypeUnknown,
  SidTypeComputer,
  SidTypeLabel,
};
static_assert(sizeof(SID_NAME_USE) == 4);
using PSID_NAME_USE = SID_NAME_USE*;

// ---- Access rights ----
//
// GENERIC_READ and GENERIC_WRITE come with file_io.h, SYNCHRONIZE and
// STANDARD_RIGHTS_REQUIRED with sync.h.

inline constexpr ACCESS_MASK DELETE = 0x00010000;
inline constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
inline constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
inline constexpr ACCESS_MASK WRITE_OWNER = 0x00080000;
inline constexpr ACCESS_MASK STANDARD_RIGHTS_READ = READ_CONTROL;
inline constexpr ACCESS_MASK STANDARD_RIGHTS_WRITE = READ_CONTROL;
inline constexpr ACCESS_MASK STANDARD_RIGHTS_EXECUTE = READ_CONTROL;
inline constexpr ACCESS_MASK STANDARD_RIGHTS_ALL = 0x001F0000;
inline constexpr ACCESS_MASK ACCESS_SYSTEM_SECURITY = 0x01000000;
inline constexpr ACCESS_MASK MAXIMUM_ALLOWED = 0x02000000;
inline constexpr ACCESS_MASK GENERIC_ALL = 0x10000000;
inline constexpr ACCESS_MASK GENERIC_EXECUTE = 0x20000000;

// ---- Access control lists ----

struct ACL {
  BYTE AclRevision;
  BYTE Sbz1;
  WORD AclSize;  // the whole list, header included
  WORD AceCount;
  WORD Sbz2;
};
NORVANE_RECORD_SIZE(ACL, 8);
NORVANE_RECORD_OFFSET(ACL, AclSize, 2);
NORVANE_RECORD_OFFSET(ACL, AceCount, 4);
using PACL = ACL*;

inline constexpr BYTE ACL_REVISION = 2;
inline constexpr BYTE ACL_REVISION_DS = 4;

struct ACE_HEADER {
  BYTE AceType;
  BYTE AceFlags;
  WORD AceSize;  // the whole entry, header and SID included
};
NORVANE_RECORD_SIZE(ACE_HEADER, 4);
NORVANE_RECORD_OFFSET(ACE_HEADER, AceSize, 2);
using PACE_HEADER = ACE_HEADER*;

// The SID starts at SidStart and runs to the end of the entry.
struct ACCESS_ALLOWED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
};
NORVANE_RECORD_SIZE(ACCESS_ALLOWED_ACE, 12);
NORVANE_RECORD_OFFSET(ACCESS_ALLOWED_ACE, Mask, 4);
NORVANE_RECORD_OFFSET(ACCESS_ALLOWED_ACE, SidStart, 8);
using PACCESS_ALLOWED_ACE = ACCESS_ALLOWED_ACE*;

struct ACCESS_DENIED_ACE {
  ACE_HEADER Header;
  ACCESS_MASK Mask;
  DWORD SidStart;
};
NORVANE_RECORD_SIZE(ACCESS_DENIED_ACE, 12);
NORVANE_RECORD_OFFSET(ACCESS_DENIED_ACE, Mask, 4);
NORVANE_RECORD_OFFSET(ACCESS_DENIED_ACE, SidStart, 8);
using PACCESS_DENIED_ACE = ACCESS_DENIED_ACE*;

inline constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr BYTE SYSTEM_AUDIT_ACE_TYPE = 2;

// AceFlags, and the inheritance of EXPLICIT_ACCESS_W.
inline constexpr DWORD NO_INHERITANCE = 0x0;
inline constexpr BYTE OBJECT_INHERIT_ACE = 0x1;
inline constexpr BYTE CONTAINER_INHERIT_ACE = 0x2;
inline constexpr BYTE NO_PROPAGATE_INHERIT_ACE = 0x4;
inline constexpr BYTE INHERIT_ONLY_ACE = 0x8;
inline constexpr BYTE INHERITED_ACE = 0x10;
inline constexpr BYTE VALID_INHERIT_FLAGS = 0x1F;
inline constexpr DWORD SUB_OBJECTS_ONLY_INHERIT = 0x1;
inline constexpr DWORD SUB_CONTAINERS_ONLY_INHERIT = 0x2;
inline constexpr DWORD SUB_CONTAINERS_AND_OBJECTS_INHERIT = 0x3;
inline constexpr DWORD INHERIT_NO_PROPAGATE = 0x4;
inline constexpr DWORD INHERIT_ONLY = 0x8;

enum ACL_INFORMATION_CLASS : int { AclRevisionInformation = 1, AclSizeInformation };

struct ACL_REVISION_INFORMATION {
  DWORD AclRevision;
};
NORVANE_RECORD_SIZE(ACL_REVISION_INFORMATION, 4);

struct ACL_SIZE_INFORMATION {
  DWORD AceCount;
  DWORD AclBytesInUse;
  DWORD AclBytesFree;
};
NORVANE_RECORD_SIZE(ACL_SIZE_INFORMATION, 12);

// ---- Security descriptors ----

// The self-relative form: offsets from the start of the record, 0 for a part
// that is absent.
struct SECURITY_DESCRIPTOR_RELATIVE {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  DWORD Owner;
  DWORD Group;
  DWORD Sacl;
  DWORD Dacl;
};
NORVANE_RECORD_SIZE(SECURITY_DESCRIPTOR_RELATIVE, 20);
NORVANE_RECORD_OFFSET(SECURITY_DESCRIPTOR_RELATIVE, Control, 2);
NORVANE_RECORD_OFFSET(SECURITY_DESCRIPTOR_RELATIVE, Owner, 4);
NORVANE_RECORD_OFFSET(SECURITY_DESCRIPTOR_RELATIVE, Group, 8);
NORVANE_RECORD_OFFSET(SECURITY_DESCRIPTOR_RELATIVE, Sacl, 12);
NORVANE_RECORD_OFFSET(SECURITY_DESCRIPTOR_RELATIVE, Dacl, 16);
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_DESCRIPTOR_CONTROL = WORD;

inline constexpr BYTE SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr WORD SE_OWNER_DEFAULTED = 0x0001;
inline constexpr WORD SE_GROUP_DEFAULTED = 0x0002;
inline constexpr WORD SE_DACL_PRESENT = 0x0004;
inline constexpr WORD SE_DACL_DEFAULTED = 0x0008;
inline constexpr WORD SE_SACL_PRESENT = 0x0010;
inline constexpr WORD SE_DACL_AUTO_INHERITED = 0x0400;
inline constexpr WORD SE_DACL_PROTECTED = 0x1000;
inline constexpr WORD SE_SELF_RELATIVE = 0x8000;

using SECURITY_INFORMATION = DWORD;
inline constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x00000001;
inline constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x00000002;
inline constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x00000004;
inline constexpr SECURITY_INFORMATION SACL_SECURITY_INFORMATION = 0x00000008;
inline constexpr SECURITY_INFORMATION UNPROTECTED_DACL_SECURITY_INFORMATION = 0x20000000;
inline constexpr SECURITY_INFORMATION PROTECTED_DACL_SECURITY_INFORMATION = 0x80000000;

enum SE_OBJECT_TYPE : int {
  SE_UNKNOWN_OBJECT_TYPE = 0,
  SE_FILE_OBJECT,
  SE_SERVICE,
  SE_PRINTER,
  SE_REGISTRY_KEY,
  SE_LMSHARE,
  SE_KERNEL_OBJECT,
  SE_WINDOW_OBJECT,
  SE_DS_OBJECT,
  SE_DS_OBJECT_ALL,
  SE_PROVIDER_DEFINED_OBJECT,
  SE_WMIGUID_OBJECT,
  SE_REGISTRY_WOW64_32KEY,
  SE_REGISTRY_WOW64_64KEY,
};
static_assert(sizeof(SE_OBJECT_TYPE) == 4);

// ---- Explicit access entries ----

enum MULTIPLE_TRUSTEE_OPERATION : int { NO_MULTIPLE_TRUSTEE, TRUSTEE_IS_IMPERSONATE };
enum TRUSTEE_FORM : int {
  TRUSTEE_IS_SID,
  TRUSTEE_IS_NAME,
  TRUSTEE_BAD_FORM,
  TRUSTEE_IS_OBJECTS_AND_SID,
  TRUSTEE_IS_OBJECTS_AND_NAME,
};
enum TRUSTEE_TYPE : int {
  TRUSTEE_IS_UNKNOWN,
  TRUSTEE_IS_USER,
  TRUSTEE_IS_GROUP,
  TRUSTEE_IS_DOMAIN,
  TRUSTEE_IS_ALIAS,
  TRUSTEE_IS_WELL_KNOWN_GROUP,
  TRUSTEE_IS_DELETED,
  TRUSTEE_IS_INVALID,
  TRUSTEE_IS_COMPUTER,
};
enum ACCESS_MODE : int {
  NOT_USED_ACCESS = 0,
  GRANT_ACCESS,
  SET_ACCESS,
  DENY_ACCESS,
  REVOKE_ACCESS,
  SET_AUDIT_SUCCESS,
  SET_AUDIT_FAILURE,
};

// ptstrName is the trustee's name (TRUSTEE_IS_NAME) or its PSID (TRUSTEE_IS_SID).
struct TRUSTEE_W {
  TRUSTEE_W* pMultipleTrustee;
  MULTIPLE_TRUSTEE_OPERATION MultipleTrusteeOperation;
  TRUSTEE_FORM TrusteeForm;
  TRUSTEE_TYPE TrusteeType;
  LPWSTR ptstrName;
};
NORVANE_RECORD_SIZE(TRUSTEE_W, 32);
NORVANE_RECORD_OFFSET(TRUSTEE_W, MultipleTrusteeOperation, 8);
NORVANE_RECORD_OFFSET(TRUSTEE_W, TrusteeForm, 12);
NORVANE_RECORD_OFFSET(TRUSTEE_W, TrusteeType, 16);
NORVANE_RECORD_OFFSET(TRUSTEE_W, ptstrName, 24);
using PTRUSTEE_W = TRUSTEE_W*;

struct EXPLICIT_ACCESS_W {
  DWORD grfAccessPermissions;
  ACCESS_MODE grfAccessMode;
  DWORD grfInheritance;
  TRUSTEE_W Trustee;
};
NORVANE_RECORD_SIZE(EXPLICIT_ACCESS_W, 48);
NORVANE_RECORD_OFFSET(EXPLICIT_ACCESS_W, grfAccessMode, 4);
NORVANE_RECORD_OFFSET(EXPLICIT_ACCESS_W, grfInheritance, 8);
NORVANE_RECORD_OFFSET(EXPLICIT_ACCESS_W, Trustee, 16);
using PEXPLICIT_ACCESS_W = EXPLICIT_ACCESS_W*;

// ---- Volumes ----

inline constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
inline constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
inline constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
inline constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

namespace platform {

// Whether a caller acting as a POSIX account counts as a member of
// Administrators. nullopt restores the rule (root, or the owner of the
// machine root folder); true or false holds for every thread of the process
// until it is reset. The system account is always an administrator. Tests
// use this to act as an ordinary user without a second POSIX account.
void SetPosixAdministratorForTesting(std::optional<bool> is_administrator);

}  // namespace platform

extern "C" {

// AllocateAndInitializeSid builds a SID of `nSubAuthorityCount` (at most 8)
// sub-authorities into a block the caller frees with FreeSid. FALSE with
// ERROR_INVALID_PARAMETER for a null pointer or a count above 8.
BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority, BYTE nSubAuthorityCount,
                                     DWORD nSubAuthority0, DWORD nSubAuthority1, DWORD nSubAuthority2,
                                     DWORD nSubAuthority3, DWORD nSubAuthority4, DWORD nSubAuthority5,
                                     DWORD nSubAuthority6, DWORD nSubAuthority7, PSID* pSid);
// Frees a SID of AllocateAndInitializeSid; returns NULL (the SID itself when
// it is not such a block).
PVOID WINAPI FreeSid(PSID pSid);
// TRUE when both are valid and equal. FALSE with ERROR_INVALID_SID when one
// is not a valid SID, with ERROR_SUCCESS when they differ.
BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
// 8 + 4 per sub-authority; 0 for a pointer that is not a valid SID.
DWORD WINAPI GetLengthSid(PSID pSid);
// Revision 1 and at most 15 sub-authorities.
BOOL WINAPI IsValidSid(PSID pSid);
// "S-1-5-21-..." into a block freed with LocalFree. ERROR_INVALID_SID,
// ERROR_INVALID_PARAMETER for a null result pointer.
BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);

// LookupAccountNameW finds the SID and domain of an account name, with or
// without its domain ("NT AUTHORITY\SYSTEM", "Administrators",
// "<COMPUTER>\user"), ignoring case: Everyone, SYSTEM, Administrators,
// Authenticated Users, CREATOR OWNER and this machine's POSIX accounts.
// Two-call protocol: when *cbSid or *cchReferencedDomainName (terminator
// included) is short, FALSE with ERROR_INSUFFICIENT_BUFFER and both sizes
// set. On success *cchReferencedDomainName is the domain's length without the
// terminator. Unknown names: ERROR_NONE_MAPPED; a system name other than
// this computer: ERROR_INVALID_NAME.
BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                               LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);

// The account name and domain of an identifier, on this computer only
// (lpSystemName null, empty, or this computer's name with or without a leading
// "\\"; any other machine: ERROR_NONE_MAPPED). The identifier this system asks
// for is the local system account's, S-1-5-18: "SYSTEM" in domain
// "NT AUTHORITY", a well-known group. Any other identifier gives
// ERROR_NONE_MAPPED; a record that is no identifier, ERROR_INVALID_SID.
//
// The sizes are in characters. When either buffer is too short (or null),
// FALSE with ERROR_INSUFFICIENT_BUFFER and both sizes set to what they need,
// terminator included; on success they hold the lengths without it.
BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                              LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);


// The security of a printer (SE_PRINTER; the name as OpenPrinterW takes it).
// Get returns a self-relative descriptor with the parts asked for (OWNER,
// GROUP, DACL) in one LocalAlloc block, and points the part pointers into it;
// it needs READ_CONTROL. Set replaces the parts given: the DACL needs
// WRITE_DAC, owner and group WRITE_OWNER. Results are Win32 codes:
// ERROR_NOT_SUPPORTED for SE_FILE_OBJECT, other object types and the SACL;
// ERROR_INVALID_PRINTER_NAME; ERROR_ACCESS_DENIED; ERROR_INVALID_ACL and
// ERROR_INVALID_SID for malformed parts.
DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                   SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                                   PACL* ppDacl, PACL* ppSacl, PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType,
                                   SECURITY_INFORMATION SecurityInfo, PSID psidOwner, PSID psidGroup, PACL pDacl,
                                   PACL pSacl);

// The allowed and denied entries of an ACL as EXPLICIT_ACCESS_W records
// (GRANT_ACCESS or DENY_ACCESS, the entry's inheritance flags, the trustee
// by SID), in one LocalAlloc block with the SIDs behind the array. A null
// ACL has no entries (count 0, list NULL).
DWORD WINAPI GetExplicitEntriesFromAclW(PACL pacl, PULONG pcCountOfExplicitEntries,
                                        PEXPLICIT_ACCESS_W* pListOfExplicitEntries);
// Fills an entry naming its trustee by name (TRUSTEE_IS_NAME, type unknown).
// Besides account names, "CURRENT_USER" stands for the caller's account.
void WINAPI BuildExplicitAccessWithNameW(PEXPLICIT_ACCESS_W pExplicitAccess, LPWSTR pTrusteeName,
                                         DWORD AccessPermissions, ACCESS_MODE AccessMode, DWORD Inheritance);
// Merges the entries into a copy of OldAcl (may be NULL) and returns the new
// ACL in a LocalAlloc block. SET_ACCESS drops the trustee's explicit entries
// and allows the rights; GRANT_ACCESS adds them to the trustee's allowed
// rights (entries of equal inheritance are merged); DENY_ACCESS denies them;
// REVOKE_ACCESS drops the trustee's explicit allowed entries. New denied
// entries go first, new allowed entries before the existing allowed ones,
// inherited entries stay last. Inheritance flags are kept as given.
// ERROR_NONE_MAPPED for an unknown trustee name, ERROR_INVALID_PARAMETER for
// audit modes, multiple trustees and object trustees.
DWORD WINAPI SetEntriesInAclW(ULONG cCountOfExplicitEntries, PEXPLICIT_ACCESS_W pListOfExplicitEntries, PACL OldAcl,
                              PACL* NewAcl);

// DeleteAce removes entry `dwAceIndex` (the list keeps its size); GetAce
// points at one. ERROR_INVALID_PARAMETER for an index past the last entry or
// a malformed list.
BOOL WINAPI DeleteAce(PACL pAcl, DWORD dwAceIndex);
BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce);
// AclRevisionInformation or AclSizeInformation; ERROR_INSUFFICIENT_BUFFER when
// the record does not fit, ERROR_INVALID_PARAMETER for another class.
BOOL WINAPI GetAclInformation(PACL pAcl, LPVOID pAclInformation, DWORD nAclInformationLength,
                              ACL_INFORMATION_CLASS dwAclInformationClass);

// GetVolumeInformationW on the file system that holds an existing path (a
// NULL path: the current folder): its type name from statfs ("ext4",
// "tmpfs", "btrfs", "xfs", "overlay" ...; never "NTFS"), an empty volume
// name, a serial number from the file-system id, the longest file name and
// the case flags. ERROR_PATH_NOT_FOUND for a missing path, ERROR_BAD_LENGTH
// for a buffer too small for its text.
BOOL WINAPI GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPWSTR lpFileSystemNameBuffer,
                                  DWORD nFileSystemNameSize);

}  // extern "C"
