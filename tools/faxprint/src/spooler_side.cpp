// The spooler side's arguments, as the journal player takes them.
#include "spooler_side.h"

#include <string>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/gdi/journal.h"

namespace faxprint {

int RunSpoolerSide(std::span<const char* const> arguments) {
  std::vector<std::u16string> wide;
  for (const char* argument : arguments) wide.push_back(platform::Utf8ToUtf16(argument));
  return platform::gdi::JournalPlaybackMain(wide);
}

}  // namespace faxprint
