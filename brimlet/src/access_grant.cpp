// ModSec: gives an account rights on a printer (or on an NTFS file), through
// the security calls of advapi32, loaded for the call and bound by name.
#include <string>
#include <vector>

#include "bk_log.h"
#include "brimlet/utilities.h"
#include "platform/base/memory.h"
#include "platform/base/wide_string.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/module.h"
#include "platform/security/security.h"
#include "platform/shell/os_version.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr DWORD kObjectFile = 0;
constexpr DWORD kObjectPrinter = 1;

struct SecurityCalls {
  decltype(&LookupAccountNameW) lookup_account_name;
  decltype(&EqualSid) equal_sid;
  decltype(&DeleteAce) delete_ace;
  decltype(&GetNamedSecurityInfoW) get_named_security_info;
  decltype(&GetExplicitEntriesFromAclW) get_explicit_entries;
  decltype(&BuildExplicitAccessWithNameW) build_explicit_access;
  decltype(&SetEntriesInAclW) set_entries_in_acl;
  decltype(&SetNamedSecurityInfoW) set_named_security_info;
  decltype(&ConvertSidToStringSidW) convert_sid_to_string;
  decltype(&AllocateAndInitializeSid) allocate_sid;
  decltype(&FreeSid) free_sid;
};

template <typename Proc>
bool Bind(HMODULE library, const char* name, Proc& out) {
  out = reinterpret_cast<Proc>(GetProcAddress(library, name));
  return out != nullptr;
}

bool BindSecurityCalls(HMODULE library, SecurityCalls& calls) {
  bool first_nine = Bind(library, "LookupAccountNameW", calls.lookup_account_name) &&
                    Bind(library, "EqualSid", calls.equal_sid) && Bind(library, "DeleteAce", calls.delete_ace) &&
                    Bind(library, "GetNamedSecurityInfoW", calls.get_named_security_info) &&
                    Bind(library, "GetExplicitEntriesFromAclW", calls.get_explicit_entries) &&
                    Bind(library, "BuildExplicitAccessWithNameW", calls.build_explicit_access) &&
                    Bind(library, "SetEntriesInAclW", calls.set_entries_in_acl) &&
                    Bind(library, "SetNamedSecurityInfoW", calls.set_named_security_info) &&
                    Bind(library, "ConvertSidToStringSidW", calls.convert_sid_to_string) &&
                    Bind(library, "FreeSid", calls.free_sid);
  if (!first_nine) {
    brimlet::BkLogA("  ADVAPI32.DLL is not find LookupAccountName\n");
    return false;
  }
  if (!Bind(library, "AllocateAndInitializeSid", calls.allocate_sid)) {
    brimlet::BkLogA("  ADVAPI32.DLL is not find AllocateAndInitializeSid\n");
    return false;
  }
  return true;
}

// The account's identifier: EVERYONE in any case is the world group, made
// from its well-known value so the grant works in every language; any other
// name is looked up. `allocated` says the identifier must go to FreeSid.
PSID ResolveAccount(const SecurityCalls& calls, LPCWSTR account, std::vector<BYTE>& storage, bool& allocated) {
  allocated = false;
  if (_wcsicmp(account, u"EVERYONE") == 0) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID sid = nullptr;
    if (!calls.allocate_sid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid)) {
      brimlet::BkLogA("    AllocateAndInitializeSid Error (code=%d)\n", static_cast<int>(GetLastError()));
      return nullptr;
    }
    allocated = true;
    return sid;
  }
  DWORD sid_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use{};
  calls.lookup_account_name(nullptr, account, nullptr, &sid_size, nullptr, &domain_size, &use);
  if (sid_size == 0) return nullptr;
  storage.assign(sid_size, 0);
  std::u16string domain(domain_size + 1, u'\0');
  if (!calls.lookup_account_name(nullptr, account, storage.data(), &sid_size, domain.data(), &domain_size, &use)) {
    return nullptr;
  }
  return storage.data();
}

bool GiveWritingAuthority(const SecurityCalls& calls, LPCWSTR object, SE_OBJECT_TYPE type, LPCWSTR account,
                          DWORD access) {
  PACL old_acl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD status = calls.get_named_security_info(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old_acl,
                                               nullptr, &descriptor);
  if (status != ERROR_SUCCESS) {
    brimlet::BkLog(u"    GetNamedSecurityInfo(%s) Error (code=%d)\n", object, static_cast<int>(status));
    return false;
  }
  std::vector<BYTE> sid_storage;
  bool allocated = false;
  PSID sid = ResolveAccount(calls, account, sid_storage, allocated);
  bool granted = false;
  if (sid != nullptr) {
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = access;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(sid);
    PACL new_acl = nullptr;
    status = calls.set_entries_in_acl(1, &entry, old_acl, &new_acl);
    if (status != ERROR_SUCCESS) {
      brimlet::BkLogA("   SetEntriesInAcl() Error (code=%d)\n", static_cast<int>(status));
    } else {
      status = calls.set_named_security_info(const_cast<LPWSTR>(object), type, DACL_SECURITY_INFORMATION, nullptr,
                                             nullptr, new_acl, nullptr);
      if (status != ERROR_SUCCESS) {
        brimlet::BkLog(u"   SetNamedSecurityInfo(%s) Error(code=%d)\n", object, static_cast<int>(status));
      } else {
        brimlet::BkLogA("   GiveWritingAuthority OK\n");
        granted = true;
      }
      LocalFree(new_acl);
    }
    if (allocated) calls.free_sid(sid);
  }
  LocalFree(descriptor);
  return granted;
}

// The object must be there: a file on an NTFS volume or a printer that opens.
bool ObjectIsGrantable(LPCWSTR object, DWORD object_id) {
  if (object_id == kObjectFile) {
    if (GetFileAttributesW(object) == INVALID_FILE_ATTRIBUTES) {
      brimlet::BkLog(u"  %s Nothing \n", object);
      return false;
    }
    // The volume is asked by its root: the drive of a drive path, the path
    // itself otherwise (a POSIX path has no drive letter to cut).
    std::u16string root(object);
    if (root.size() >= 3 && root[1] == u':') root.resize(3);
    WCHAR file_system[MAX_PATH] = {};
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, nullptr, file_system, MAX_PATH)) {
      brimlet::BkLog(u"  %s Not Get Drive inf (code=0x%08X)\n", object, GetLastError());
      return false;
    }
    if (lstrcmpW(file_system, u"NTFS") != 0) {
      brimlet::BkLog(u"  %s deive Not NTFS\n", object);
      return false;
    }
    return true;
  }
  if (object_id == kObjectPrinter) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(object), &printer, nullptr)) {
      brimlet::BkLog(u"  %s Nothing Printer\n", object);
      return false;
    }
    ClosePrinter(printer);
    return true;
  }
  brimlet::BkLogA("  %d Nothing ObjectID\n", static_cast<int>(object_id));
  return false;
}

}  // namespace

extern "C" BOOL WINAPI ModSec(LPCWSTR object_name, LPCWSTR account_name, DWORD access, DWORD object_id) {
  if (object_name == nullptr || account_name == nullptr) return FALSE;
  brimlet::BkLog(u"// ModSec pszObjectName=%s,pszAccountName=%s\n", object_name, account_name);
  brimlet::BkLogA("          dwAccessPermissions=0x%08x,dwObjectID=0x%08x\n", access, object_id);

  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion <= 4) {
    brimlet::BkLogA("  Nothing OS\n");
    return FALSE;
  }
  if (!ObjectIsGrantable(object_name, object_id)) return FALSE;

  HMODULE library = LoadLibraryW(u"advapi32.dll");
  if (library == nullptr) {
    brimlet::BkLogA("  ADVAPI32.DLL Load NG\n");
    return FALSE;
  }
  SecurityCalls calls{};
  BOOL result = FALSE;
  if (BindSecurityCalls(library, calls)) {
    SE_OBJECT_TYPE type = object_id == kObjectPrinter ? SE_PRINTER : SE_FILE_OBJECT;
    result = GiveWritingAuthority(calls, object_name, type, account_name, access) ? TRUE : FALSE;
  }
  FreeLibrary(library);
  brimlet::BkLogA("///ModSec bResult=%d\n", result);
  return result;
}
