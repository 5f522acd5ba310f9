// SetMachineSetting: one key of machine.ini's [Machine] section set, the
// rest of the file kept as it is.
//
// The default device tells the platform where its simulator's SNMP agent
// listens (SnmpPort) this way. The key is found as the platform reads it:
// section and key names without regard to case, the first match wins. A
// missing key goes right after the section's header, a missing section to
// the end. The new file is written beside the old one and renamed over it,
// so a reader sees the old file or the new one, never half of one.
#pragma once

#include <string>
#include <string_view>

namespace faxprint {

// False with `error` set when the file cannot be read or written.
bool SetMachineSetting(std::string_view key, std::string_view value, std::string& error);

}  // namespace faxprint
