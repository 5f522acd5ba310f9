// The client id of the job: which machine submitted it, and so which watch
// thread the control pipe is named for.
#pragma once

#include <optional>
#include <string>

#include "pdev.h"

namespace harlune {

// GetClientPCIPAddress: fills DRVJOBSTATE's client id from the PDEV's job:
// the job's machine name without its two leading backslashes (empty when
// the name does not fit the id's 16 characters with its terminator), or
// this machine's IPv4 address when the printer or the job cannot be read.
void GetClientPCIPAddress(const PDEV& pdev);

// This machine's id of the client id's kind: its IPv4 address when the id
// is a dotted address, else its computer name; nothing when that lookup fails.
std::optional<std::u16string> ThisMachineIdLike(const WCHAR* client_id);

// True when the client id names this machine: by its IPv4 address when the
// id is a dotted address, else by its computer name. A lookup that fails
// counts as this machine, so that a job whose origin is unknown is treated
// as a local one.
bool ClientIdIsThisMachine(const WCHAR* client_id);

}  // namespace harlune
