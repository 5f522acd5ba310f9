#include "platform/base/machine_root.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "errno_map.h"
#include "ini_parser.h"
#include "platform/base/last_error.h"
#include "platform/base/passwd_entry.h"
#include "platform/base/unicode.h"
#include "platform/base/wide_string.h"

namespace platform {
namespace {

std::filesystem::path DefaultRoot() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    return std::filesystem::path(data) / "norvane";
  }
  std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  if (home.empty()) {
    if (std::optional<PasswdEntry> own = ReadPasswdEntry(::geteuid())) home = own->home;
  }
  return std::filesystem::path(home.empty() ? "/tmp" : home) / ".local" / "share" / "norvane";
}

std::u16string DefaultComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof(host) - 1) != 0 || host[0] == 0) return u"NORVANE-PC";
  std::string name(host);
  name = name.substr(0, name.find('.'));
  if (name.size() > 15) name.resize(15);  // NetBIOS names are at most 15 characters
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return Utf8ToUtf16(name);
}

// Parses a decimal setting; a missing or malformed value keeps the default.
UINT ParseUnsigned(const std::u16string& text, UINT fallback) {
  if (text.empty()) return fallback;
  UINT value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9' || value > 0x19999998u) return fallback;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

BOOL EnsureDirectory(const std::filesystem::path& path, mode_t mode) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return TRUE;
  if (path.has_parent_path() && path.parent_path() != path) {
    if (!EnsureDirectory(path.parent_path(), 0755)) return FALSE;
  }
  if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
    // A missing parent reads as a missing path, as CreateDirectoryW reports it.
    return internal::SetLastErrorFromErrno(errno == ENOENT ? ENOTDIR : errno);
  }
  // mkdir's mode is filtered by the umask; private folders must end up exactly private.
  ::chmod(path.c_str(), mode);
  return TRUE;
}

std::filesystem::path MachineRoot() {
  const char* root = std::getenv("NORVANE_ROOT");
  std::filesystem::path path = (root && *root) ? std::filesystem::path(root) : DefaultRoot();
  EnsureDirectory(path, 0755);
  return path;
}

std::optional<std::filesystem::path> GetMachineFolder(MachineFolder folder) {
  std::filesystem::path root = MachineRoot();
  std::filesystem::path path;
  mode_t mode = 0755;
  switch (folder) {
    case MachineFolder::kRoot: return root;
    case MachineFolder::kDrivers: path = root / "drivers"; break;
    case MachineFolder::kSpool: path = root / "spool"; break;
    case MachineFolder::kPipe: path = root / "pipe"; mode = 0700; break;
    case MachineFolder::kObjects: path = root / "objects"; mode = 0700; break;
    case MachineFolder::kUsers: path = root / "users"; break;
  }
  if (!EnsureDirectory(path, mode)) return std::nullopt;
  return path;
}

std::u16string PosixUserName() {
  if (std::optional<PasswdEntry> own = ReadPasswdEntry(::geteuid()); own && !own->name.empty()) return Utf8ToUtf16(own->name);
  return u"user";
}

MachineSettings ReadMachineSettings() {
  MachineSettings settings;
  settings.computer_name = DefaultComputerName();
  settings.console_user = PosixUserName();

  std::ifstream file(MachineRoot() / "machine.ini", std::ios::binary);
  if (!file) return settings;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // machine.ini is ASCII or UTF-8: it names the ANSI code page, so it cannot be written in it.
  auto sections = internal::ParseIni(Utf8ToUtf16(bytes));
  const internal::IniSection* machine = internal::FindIniSection(sections, u"Machine");
  if (!machine) return settings;
  auto value = [&](std::u16string_view key) -> std::u16string {
    const internal::IniEntry* entry = internal::FindIniEntry(*machine, key);
    return entry ? entry->value : std::u16string();
  };
  settings.ansi_code_page = ParseUnsigned(value(u"AnsiCodePage"), settings.ansi_code_page);
  settings.snmp_port = ParseUnsigned(value(u"SnmpPort"), settings.snmp_port);
  // No country has the code 0; such a value is as good as a missing one.
  if (UINT country = ParseUnsigned(value(u"CountryCode"), settings.country_code); country != 0) {
    settings.country_code = country;
  }
  if (auto name = value(u"ComputerName"); !name.empty()) settings.computer_name = name;
  if (auto user = value(u"ConsoleUser"); !user.empty()) settings.console_user = user;
  settings.extra_ca_file = value(u"ExtraCAFile");
  return settings;
}

bool IsThisComputer(std::u16string_view server) {
  while (server.starts_with(u'\\')) server.remove_prefix(1);
  return !server.empty() && EqualsIgnoreCase(server, ReadMachineSettings().computer_name);
}

}  // namespace platform
