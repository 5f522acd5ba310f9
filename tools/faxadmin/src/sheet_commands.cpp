// faxadmin properties and document-defaults: the driver's device sheet and
// its document sheet on the queue's defaults, as the printer folder opens
// them.
#include <cstdio>

#include "commands.h"
#include "driver_setup/driver_sheets.h"
#include "platform/base/unicode.h"

namespace faxadmin {
namespace {

int Report(driver_setup::SheetOutcome outcome, const std::string& error, const char* what) {
  switch (outcome) {
    case driver_setup::SheetOutcome::kApplied:
      std::printf("%s applied\n", what);
      return 0;
    case driver_setup::SheetOutcome::kCancelled:
      std::printf("%s cancelled: nothing changed\n", what);
      return 0;
    case driver_setup::SheetOutcome::kFailed:
      break;
  }
  std::fprintf(stderr, "faxadmin: %s\n", error.c_str());
  return 1;
}

}  // namespace

int Properties(const Arguments& arguments) {
  if (arguments.size() != 1) {
    std::fputs("usage: faxadmin properties QUEUE\n", stderr);
    return 2;
  }
  std::string error;
  const auto outcome = driver_setup::RunDeviceSheet(platform::Utf8ToUtf16(arguments[0]), error);
  return Report(outcome, error, "the printer's properties");
}

int DocumentDefaults(const Arguments& arguments) {
  if (arguments.size() != 1) {
    std::fputs("usage: faxadmin document-defaults QUEUE\n", stderr);
    return 2;
  }
  std::string error;
  const auto outcome = driver_setup::RunDocumentDefaultsSheet(platform::Utf8ToUtf16(arguments[0]), error);
  return Report(outcome, error, "the document defaults");
}

}  // namespace faxadmin
