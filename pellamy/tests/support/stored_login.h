// A fax queue with a login stored for it, as the spooler and the
// authentication library leave them on a machine: a standard TCP/IP port, a
// queue on it with its PrinterGUID, and under the queue's user key of the
// current user the user record and the password sealed by the codec. Tests
// of the library and of its callers build their machines with it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace pellamy::testing {

// The user key of the queue whose PrinterGUID is `guid`.
std::u16string UserKeyOf(std::u16string_view guid);

// A standard TCP/IP port named `name` that the monitor answers `host` for.
void AddTcpPort(std::u16string_view name, std::u16string_view host, DWORD port = 9100);
// A fax queue named `name` on `port` (a port made with the spooler's port
// calls); with `guid` it has the PrinterGUID value.
void AddQueue(std::u16string_view name, std::u16string_view port, std::u16string_view guid = u"");

// One text value of the user key, written as a field of `field_units`
// characters (zero-padded), as the library stores its fields.
void WriteUserField(std::u16string_view key, const char16_t* name, std::u16string_view text,
                    std::size_t field_units);
void WriteUserDword(std::u16string_view key, const char16_t* name, DWORD value);
// The password as the library stores it: sealed by the codec at `codec`
// (the machine root's secret), keyed by the user name.
void StorePassword(const std::filesystem::path& codec, std::u16string_view key, std::u16string_view password,
                   std::u16string_view user_name);

// The login the tests store: user "alice" ("Alice Liddell", group "Sales")
// with password "s3cret", option flags 1 and the recent transfer 443 over SSL.
inline constexpr char16_t kStoredUser[] = u"alice";
inline constexpr char16_t kStoredPassword[] = u"s3cret";
void StoreUser(const std::filesystem::path& codec, std::u16string_view key);

}  // namespace pellamy::testing
