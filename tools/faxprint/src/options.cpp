// The faxprint command line, parsed.
#include "options.h"

#include <charconv>

namespace faxprint {
namespace {

// The resolutions a fax device prints; the DEVMODE field is a SHORT.
constexpr int kLowestDpi = 100;
constexpr int kHighestDpi = 1200;
// A job limit above this is no limit.
constexpr std::size_t kHighestMaxPages = 100'000;

// "--name=value" or "--name value": the value, and whether one was there.
std::optional<std::string_view> TakeValue(std::string_view argument, std::string_view name,
                                          std::span<const char* const> args, std::size_t& index, bool& matched) {
  matched = false;
  if (argument == name) {
    matched = true;
    if (index + 1 >= args.size()) return std::nullopt;
    return std::string_view(args[++index]);
  }
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    matched = true;
    return argument.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<Options> ParseOptions(std::span<const char* const> args, std::string& error) {
  Options options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view argument = args[i];
    if (options_ended || !argument.starts_with("-") || argument == "-") {
      options.files.emplace_back(std::string(argument));
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--properties") {
      options.properties = true;
      continue;
    }
    if (argument == "--help") {
      options.help = true;
      continue;
    }
    if (argument == "-o" || (argument.starts_with("-o") && !argument.starts_with("--"))) {
      if (argument == "-o" && i + 1 >= args.size()) {
        error = "-o needs NAME=VALUE";
        return std::nullopt;
      }
      std::string_view text = argument == "-o" ? std::string_view(args[++i]) : argument.substr(2);
      auto setting = ParseJobSetting(text, error);
      if (!setting) return std::nullopt;
      for (const JobSetting& given : options.settings) {
        if (given.kind == setting->kind) {
          error = "-o " + std::string(setting->kind->name) + " is given twice";
          return std::nullopt;
        }
      }
      options.settings.push_back(std::move(*setting));
      continue;
    }
    bool matched = false;
    if (auto value = TakeValue(argument, "--queue", args, i, matched); matched) {
      if (!value || value->empty()) {
        error = "--queue needs a queue name";
        return std::nullopt;
      }
      if (options.queue) {
        error = "--queue is given twice";
        return std::nullopt;
      }
      options.queue = std::string(*value);
      continue;
    }
    if (auto value = TakeValue(argument, "--dpi", args, i, matched); matched) {
      int dpi = 0;
      auto parsed = value ? std::from_chars(value->data(), value->data() + value->size(), dpi) : std::from_chars_result{};
      if (!value || parsed.ec != std::errc() || parsed.ptr != value->data() + value->size() || dpi < kLowestDpi ||
          dpi > kHighestDpi) {
        error = "--dpi needs a resolution from " + std::to_string(kLowestDpi) + " to " + std::to_string(kHighestDpi);
        return std::nullopt;
      }
      if (options.dpi) {
        error = "--dpi is given twice";
        return std::nullopt;
      }
      options.dpi = static_cast<short>(dpi);
      continue;
    }
    if (auto value = TakeValue(argument, "--max-pages", args, i, matched); matched) {
      std::size_t pages = 0;
      auto parsed =
          value ? std::from_chars(value->data(), value->data() + value->size(), pages) : std::from_chars_result{};
      if (!value || parsed.ec != std::errc() || parsed.ptr != value->data() + value->size() || pages < 1 ||
          pages > kHighestMaxPages) {
        error = "--max-pages needs a number of pages from 1 to " + std::to_string(kHighestMaxPages);
        return std::nullopt;
      }
      if (options.max_pages) {
        error = "--max-pages is given twice";
        return std::nullopt;
      }
      options.max_pages = pages;
      continue;
    }
    error = "unknown option " + std::string(argument);
    return std::nullopt;
  }
  for (const JobSetting& setting : options.settings) {
    if (options.dpi && setting.kind->name == "resolution") {
      error = "--dpi and -o resolution both ask for the resolution";
      return std::nullopt;
    }
  }
  if (options.files.empty() && !options.help) {
    error = "no file to print";
    return std::nullopt;
  }
  return options;
}

}  // namespace faxprint
