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

#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<const char*> args;
  for (const auto& word : words) args.push_back(word.c_str());
  std::string error;
  const auto options = faxprint::ParseOptions(std::span<const char* const>(args.data(), args.size()), error);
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
