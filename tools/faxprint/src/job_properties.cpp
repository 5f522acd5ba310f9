// The job's settings in the driver's document sheet (job_properties.h).
#include "job_properties.h"

#include "driver_setup/driver_sheets.h"

namespace faxprint {

bool EditJobSettingsInSheet(std::vector<BYTE>& devmode, std::u16string_view queue, std::string& error) {
  return driver_setup::RunDocumentSheet(queue, devmode, false, error) != driver_setup::SheetOutcome::kFailed;
}

}  // namespace faxprint
