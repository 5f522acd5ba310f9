// GetNamedSecurityInfoW and SetNamedSecurityInfoW: the security descriptor
// of a named object. Printers keep theirs in spooler.db; no other kind of
// object carries one here (POSIX files have modes, not ACLs), so every other
// type is answered with ERROR_NOT_SUPPORTED.
#include <cstring>
#include <optional>
#include <vector>

#include "errno_map.h"
#include "local_block.h"
#include "platform/base/unicode.h"
#include "platform/security/security.h"
#include "security_acl.h"
#include "security_descriptor.h"
#include "spooler_calls.h"
#include "spooler_names.h"
#include "spooler_security.h"

namespace platform::internal::security {
namespace {

constexpr SECURITY_INFORMATION kPartBits =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
constexpr SECURITY_INFORMATION kProtectionBits =
    PROTECTED_DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION;

DWORD CheckRequest(SE_OBJECT_TYPE type, SECURITY_INFORMATION info) {
  if (type != SE_PRINTER) return ERROR_NOT_SUPPORTED;
  // A SACL needs a privilege no caller here holds, and printers keep none.
  if (info & SACL_SECURITY_INFORMATION) return ERROR_NOT_SUPPORTED;
  if (info & ~(kPartBits | kProtectionBits)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

// The printer a name (as OpenPrinterW takes it) names.
DWORD FindNamedPrinter(spooler::Store& store, std::u16string_view name, spooler::PrinterRow* printer) {
  auto parsed = spooler::ParsePrinterName(name);
  if (!parsed || parsed->kind != spooler::NameKind::kPrinter) return ERROR_INVALID_PRINTER_NAME;
  return store.FindPrinter(parsed->target, printer);
}

// The rights a change of these parts needs.
ACCESS_MASK RightsToChange(SECURITY_INFORMATION info) {
  ACCESS_MASK rights = 0;
  if (info & DACL_SECURITY_INFORMATION) rights |= WRITE_DAC;
  if (info & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)) rights |= WRITE_OWNER;
  return rights;
}

// The parts a caller asked for, as a self-relative descriptor.
Descriptor SelectParts(const Descriptor& stored, SECURITY_INFORMATION info) {
  Descriptor selected;
  if (info & OWNER_SECURITY_INFORMATION) selected.owner = stored.owner;
  if (info & GROUP_SECURITY_INFORMATION) selected.group = stored.group;
  if (info & DACL_SECURITY_INFORMATION) {
    selected.dacl_present = stored.dacl_present;
    selected.dacl = stored.dacl;
    selected.dacl_revision = stored.dacl_revision;
    selected.extra_control = stored.extra_control;
  }
  return selected;
}

DWORD ReadDescriptor(std::u16string_view name, SECURITY_INFORMATION info, std::vector<BYTE>* bytes) {
  spooler::PrinterRow printer;
  DWORD code = spooler::WithStore(spooler::Access::kRead,
                                  [&](spooler::Store& store) { return FindNamedPrinter(store, name, &printer); });
  if (code != ERROR_SUCCESS) return code;
  DWORD error = ERROR_SUCCESS;
  if (!spooler::CheckPrinterAccess(printer.security, READ_CONTROL, &error)) return error;
  auto stored = ParseSelfRelative(printer.security);
  if (!stored) return ERROR_INVALID_SECURITY_DESCR;
  auto built = BuildSelfRelative(SelectParts(*stored, info));
  if (!built) return ERROR_INVALID_SECURITY_DESCR;
  *bytes = std::move(*built);
  return ERROR_SUCCESS;
}

// The pointer to a part of a self-relative descriptor, or null when absent.
template <typename T>
T* PartAt(BYTE* descriptor, DWORD SECURITY_DESCRIPTOR_RELATIVE::*offset) {
  SECURITY_DESCRIPTOR_RELATIVE header;
  std::memcpy(&header, descriptor, sizeof(header));
  DWORD at = header.*offset;
  return at == 0 ? nullptr : reinterpret_cast<T*>(descriptor + at);
}

// The new parts a caller gives, checked.
struct NewParts {
  std::optional<Sid> owner;
  std::optional<Sid> group;
  std::optional<std::vector<Ace>> dacl;  // nullopt with the DACL bit: a null DACL
  BYTE dacl_revision = ACL_REVISION;
};

DWORD ReadNewParts(SECURITY_INFORMATION info, PSID owner, PSID group, PACL dacl, NewParts* parts) {
  if (info & OWNER_SECURITY_INFORMATION) {
    if (!owner) return ERROR_INVALID_PARAMETER;
    parts->owner = SidFromPointer(owner);
    if (!parts->owner) return ERROR_INVALID_SID;
  }
  if (info & GROUP_SECURITY_INFORMATION) {
    if (!group) return ERROR_INVALID_PARAMETER;
    parts->group = SidFromPointer(group);
    if (!parts->group) return ERROR_INVALID_SID;
  }
  if ((info & DACL_SECURITY_INFORMATION) && dacl) {
    auto bytes = AclBytesFromPointer(dacl);
    if (!bytes) return ERROR_INVALID_ACL;
    parts->dacl = ParseAcl(*bytes);
    if (!parts->dacl) return ERROR_INVALID_ACL;
    parts->dacl_revision = (*bytes)[0];
  }
  return ERROR_SUCCESS;
}

void ApplyParts(SECURITY_INFORMATION info, NewParts parts, Descriptor* descriptor) {
  if (info & OWNER_SECURITY_INFORMATION) descriptor->owner = std::move(parts.owner);
  if (info & GROUP_SECURITY_INFORMATION) descriptor->group = std::move(parts.group);
  if (info & DACL_SECURITY_INFORMATION) {
    descriptor->dacl_present = true;
    descriptor->dacl = std::move(parts.dacl);
    descriptor->dacl_revision = parts.dacl_revision;
  }
  if (info & PROTECTED_DACL_SECURITY_INFORMATION) descriptor->extra_control |= SE_DACL_PROTECTED;
  if (info & UNPROTECTED_DACL_SECURITY_INFORMATION) descriptor->extra_control &= ~SE_DACL_PROTECTED;
}

DWORD WriteDescriptor(std::u16string_view name, SECURITY_INFORMATION info, NewParts parts) {
  return spooler::WithStore(spooler::Access::kWrite, [&](spooler::Store& store) {
    spooler::PrinterRow printer;
    if (DWORD code = FindNamedPrinter(store, name, &printer); code != ERROR_SUCCESS) return code;
    DWORD error = ERROR_SUCCESS;
    ACCESS_MASK needed = RightsToChange(info);
    if (needed != 0 && !spooler::CheckPrinterAccess(printer.security, needed, &error)) return error;
    auto descriptor = ParseSelfRelative(printer.security);
    if (!descriptor) return DWORD{ERROR_INVALID_SECURITY_DESCR};
    ApplyParts(info, std::move(parts), &*descriptor);
    auto bytes = BuildSelfRelative(*descriptor);
    if (!bytes) return DWORD{ERROR_INVALID_ACL};
    return store.UpdatePrinterSecurity(printer.id, *bytes);
  });
}

}  // namespace
}  // namespace platform::internal::security

using platform::internal::GuardExport;
using namespace platform::internal::security;

extern "C" {

DWORD WINAPI GetNamedSecurityInfoW(LPCWSTR pObjectName, SE_OBJECT_TYPE ObjectType, SECURITY_INFORMATION SecurityInfo,
                                   PSID* ppsidOwner, PSID* ppsidGroup, PACL* ppDacl, PACL* ppSacl,
                                   PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
  if (DWORD code = CheckRequest(ObjectType, SecurityInfo); code != ERROR_SUCCESS) return code;
  if (!pObjectName) return ERROR_INVALID_PARAMETER;
  if ((ppsidOwner || ppsidGroup || ppDacl || ppSacl) && !ppSecurityDescriptor) return ERROR_INVALID_PARAMETER;
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [&]() -> DWORD {
    std::vector<BYTE> bytes;
    if (DWORD code = ReadDescriptor(platform::WideView(pObjectName), SecurityInfo, &bytes); code != ERROR_SUCCESS) {
      return code;
    }
    if (!ppSecurityDescriptor) return ERROR_SUCCESS;
    auto* block = static_cast<BYTE*>(platform::internal::AllocateLocalBlock(bytes.size()));
    if (!block) return ERROR_NOT_ENOUGH_MEMORY;
    std::memcpy(block, bytes.data(), bytes.size());
    if (ppsidOwner) *ppsidOwner = PartAt<void>(block, &SECURITY_DESCRIPTOR_RELATIVE::Owner);
    if (ppsidGroup) *ppsidGroup = PartAt<void>(block, &SECURITY_DESCRIPTOR_RELATIVE::Group);
    if (ppDacl) *ppDacl = PartAt<ACL>(block, &SECURITY_DESCRIPTOR_RELATIVE::Dacl);
    if (ppSacl) *ppSacl = nullptr;
    *ppSecurityDescriptor = block;
    return ERROR_SUCCESS;
  });
}

DWORD WINAPI SetNamedSecurityInfoW(LPWSTR pObjectName, SE_OBJECT_TYPE ObjectType, SECURITY_INFORMATION SecurityInfo,
                                   PSID psidOwner, PSID psidGroup, PACL pDacl, PACL pSacl) {
  (void)pSacl;
  if (DWORD code = CheckRequest(ObjectType, SecurityInfo); code != ERROR_SUCCESS) return code;
  if (!pObjectName) return ERROR_INVALID_PARAMETER;
  return GuardExport(DWORD{ERROR_NOT_ENOUGH_MEMORY}, [&]() -> DWORD {
    NewParts parts;
    if (DWORD code = ReadNewParts(SecurityInfo, psidOwner, psidGroup, pDacl, &parts); code != ERROR_SUCCESS) {
      return code;
    }
    return WriteDescriptor(platform::WideView(pObjectName), SecurityInfo, std::move(parts));
  });
}

}  // extern "C"
