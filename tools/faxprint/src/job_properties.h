// faxprint --properties: the driver's document sheet opened on the job's
// settings before the job prints, as an application's Properties button
// opens it from its print dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace faxprint {

// EditJobSettingsInSheet runs the queue's document sheet on `devmode` (the
// job's DEVMODE): applied, `devmode` holds what the user chose; cancelled,
// it stays as it was. False with `error` set when the sheet cannot be shown.
bool EditJobSettingsInSheet(std::vector<BYTE>& devmode, std::u16string_view queue, std::string& error);

}  // namespace faxprint
