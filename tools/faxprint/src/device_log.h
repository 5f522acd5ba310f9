// The device simulator's log: its standard output, kept in faxprint's
// private folder while a job runs, so that a failure can be told in the
// simulator's own words.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"

namespace faxprint {

// OpenDeviceLog makes `path` for writing (exclusively, 0600, never through a
// link); an empty descriptor with `error` set when it cannot.
platform::UniqueFd OpenDeviceLog(const std::filesystem::path& path, std::string& error);

// DeviceReport is the last line of `log` that reports something other than
// the simulator's routine (listening, a connection, a job stored as "ok",
// its stop), without its "devsim: "; "" when there is none.
std::string DeviceReport(std::string_view log);

// ReadDeviceReport reads the log at `path` (bounded) and answers its report.
std::string ReadDeviceReport(const std::filesystem::path& path);

}  // namespace faxprint
