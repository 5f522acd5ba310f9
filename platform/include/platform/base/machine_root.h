// The machine root: one folder that stands for the Windows machine.
//
//   $NORVANE_ROOT/
//     drivers/      the driver folder (every .so, Dorvisk, Lindrey, Vantor.ini, .lrc)
//     registry.db   the registry
//     spooler.db    spooler state; spool/ its spool files
//     pipe/         named pipes (0700)
//     objects/      named mutexes and events (0700)
//     crypto/       key containers of the crypto calls (0700)
//     users/<name>/ a user's special folders, temp/ (0700)
//     machine.ini   platform settings ([Machine] section)
//
// NORVANE_ROOT names the root; without it the root is "norvane" under the
// user's data directory ($XDG_DATA_HOME, else ~/.local/share). Nothing is
// cached: a test that points NORVANE_ROOT elsewhere gets the new root at once.
// Folders are created on first use with the modes above.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform {

enum class MachineFolder { kRoot, kDrivers, kSpool, kPipe, kObjects, kUsers };

// The root folder itself (created 0755 when missing).
std::filesystem::path MachineRoot();

// One of the root's folders, created when missing; nullopt (with the last
// error set) when it cannot be made.
std::optional<std::filesystem::path> GetMachineFolder(MachineFolder folder);

// Creates `path` and its missing parents with `mode`; an existing folder is
// kept as it is. FALSE with the last error set on failure.
BOOL EnsureDirectory(const std::filesystem::path& path, mode_t mode);

// Settings of machine.ini, section [Machine], read afresh on every call.
//   AnsiCodePage=932        the ANSI code page (CP_ACP)
//   ComputerName=NAME       default: the host name, upper case, at most 15 characters
//   ConsoleUser=name        the user of the console session; default: this process's user
//   ExtraCAFile=/path.pem   extra trusted certificates for HTTPS
//   SnmpPort=161            the device's SNMP port (tests move it)
//   CountryCode=81          the country of the user's locale, as its telephone
//                           country code (81 Japan, 1 United States); it goes
//                           with the default code page 932. 0 keeps the default.
struct MachineSettings {
  UINT ansi_code_page = 932;
  std::u16string computer_name;
  std::u16string console_user;
  std::u16string extra_ca_file;
  UINT snmp_port = 161;
  UINT country_code = 81;
};
MachineSettings ReadMachineSettings();

// True when `server` (with or without its leading backslashes) names this
// computer, as machine.ini gives its name.
bool IsThisComputer(std::u16string_view server);

// The POSIX user this process runs as (the passwd name of the effective
// uid); safe to call from several threads at once.
std::u16string PosixUserName();

}  // namespace platform
