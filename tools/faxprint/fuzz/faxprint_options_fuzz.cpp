// libFuzzer target: faxprint's command-line parser over any arguments (the
// input split at its NUL bytes), -o settings included. What it accepts must
// hold what the options promise: files to print unless --help, each
// setting at most once, a page limit inside its range; what it refuses
// must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "fuzz_arguments.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::testing::FuzzArguments arguments(data, size);
  std::string error;
  const auto options = faxprint::ParseOptions(arguments.args(), error);
  if (!options) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (!options->help && options->files.empty()) std::abort();
  if (options->max_pages && *options->max_pages == 0) std::abort();
  std::set<const faxprint::SettingKind*> kinds;
  for (const auto& setting : options->settings) {
    if (setting.kind == nullptr || !kinds.insert(setting.kind).second) std::abort();
  }
  return 0;
}
