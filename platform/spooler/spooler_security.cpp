#include "spooler_security.h"

#include "platform/base/last_error.h"
#include "security_accounts.h"
#include "security_descriptor.h"

namespace platform::internal::spooler {

using security::Ace;
using security::Descriptor;

namespace {

Descriptor MakeDescriptor(std::vector<Ace> entries) {
  Descriptor descriptor;
  descriptor.owner = security::LocalSystemSid();
  descriptor.group = security::LocalSystemSid();
  descriptor.dacl_present = true;
  descriptor.dacl = std::move(entries);
  return descriptor;
}

std::optional<ACCESS_MASK> Check(const Descriptor& descriptor, ACCESS_MASK desired,
                                 const security::GenericMapping& mapping, DWORD* error) {
  security::Identity identity;
  if (DWORD code = security::CallerIdentity(&identity); code != ERROR_SUCCESS) {
    *error = code;
    return std::nullopt;
  }
  auto granted = security::CheckAccess(descriptor, identity, desired, mapping);
  *error = granted ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  return granted;
}

}  // namespace

std::vector<BYTE> DefaultPrinterSecurity() {
  constexpr BYTE kJobsOnly = OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE;
  Descriptor descriptor = MakeDescriptor({
      {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, security::LocalSystemSid(), {}},
      {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ALL_ACCESS, security::AdministratorsSid(), {}},
      {ACCESS_ALLOWED_ACE_TYPE, 0, PRINTER_ACCESS_USE | READ_CONTROL, security::WorldSid(), {}},
      {ACCESS_ALLOWED_ACE_TYPE, kJobsOnly, JOB_ALL_ACCESS, security::CreatorOwnerSid(), {}},
  });
  // Four small entries always fit an ACL.
  return *security::BuildSelfRelative(descriptor);
}

const Descriptor& ServerSecurity() {
  static const Descriptor descriptor = MakeDescriptor({
      {ACCESS_ALLOWED_ACE_TYPE, 0, SERVER_ALL_ACCESS, security::LocalSystemSid(), {}},
      {ACCESS_ALLOWED_ACE_TYPE, 0, SERVER_ALL_ACCESS, security::AdministratorsSid(), {}},
      {ACCESS_ALLOWED_ACE_TYPE, 0, SERVER_READ, security::WorldSid(), {}},
  });
  return descriptor;
}

std::optional<ACCESS_MASK> CheckPrinterAccess(std::span<const BYTE> security, ACCESS_MASK desired, DWORD* error) {
  auto descriptor = security::ParseSelfRelative(security);
  if (!descriptor) {
    // A damaged descriptor grants nothing rather than everything.
    *error = ERROR_ACCESS_DENIED;
    return std::nullopt;
  }
  return Check(*descriptor, desired, kPrinterMapping, error);
}

std::optional<ACCESS_MASK> CheckServerAccess(ACCESS_MASK desired, DWORD* error) {
  return Check(ServerSecurity(), desired, kServerMapping, error);
}

DWORD CheckServerAdministrator() {
  DWORD error = ERROR_SUCCESS;
  CheckServerAccess(SERVER_ACCESS_ADMINISTER, &error);
  return error;
}

}  // namespace platform::internal::spooler
