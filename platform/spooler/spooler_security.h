// The spooler's side of access control: what generic rights mean for a
// printer and for the server, the descriptor a new printer gets, the
// server's own descriptor, and the check OpenPrinterW and the admin calls run.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/spooler/spooler.h"
#include "security_access_check.h"

namespace platform::internal::spooler {

inline constexpr security::GenericMapping kPrinterMapping = {PRINTER_READ, PRINTER_WRITE, PRINTER_EXECUTE,
                                                             PRINTER_ALL_ACCESS};
inline constexpr security::GenericMapping kServerMapping = {SERVER_READ, SERVER_WRITE, SERVER_EXECUTE,
                                                            SERVER_ALL_ACCESS};

// A new printer's self-relative descriptor: owned by SYSTEM; SYSTEM and
// Administrators PRINTER_ALL_ACCESS, Everyone PRINTER_ACCESS_USE and
// READ_CONTROL, CREATOR OWNER JOB_ALL_ACCESS on the jobs (object-inherit,
// inherit-only: it gives a job's owner the right to manage it).
std::vector<BYTE> DefaultPrinterSecurity();

// The server's descriptor (fixed): SYSTEM and Administrators
// SERVER_ALL_ACCESS, Everyone SERVER_READ.
const security::Descriptor& ServerSecurity();

// The rights the calling thread gets on a printer (its stored descriptor) or
// on the server; nullopt (with the code in *error) when refused or when the
// identity cannot be made.
std::optional<ACCESS_MASK> CheckPrinterAccess(std::span<const BYTE> security, ACCESS_MASK desired, DWORD* error);
std::optional<ACCESS_MASK> CheckServerAccess(ACCESS_MASK desired, DWORD* error);

// ERROR_SUCCESS when the calling thread may administer the server (add
// printers, drivers and ports), else ERROR_ACCESS_DENIED or the failure.
DWORD CheckServerAdministrator();

}  // namespace platform::internal::spooler
