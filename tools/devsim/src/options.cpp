// ParseOptions: the command line into Options, every value range-checked.
#include "options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <vector>

namespace devsim {
namespace {

// An unsigned decimal in [low, high]: digits only, no sign, no blanks.
template <typename Unsigned>
std::optional<Unsigned> ParseDecimal(std::string_view text, Unsigned low, Unsigned high) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < low || value > high) return std::nullopt;
  return static_cast<Unsigned>(value);
}

// What one option does with its value; nullopt when the value is fine,
// otherwise why not.
using ValueSetter = std::function<std::optional<std::string>(Options&, std::string_view)>;

struct OptionRule {
  std::string_view name;
  bool takes_value;
  ValueSetter set;
};

template <typename Unsigned, typename Field>
ValueSetter NumberSetter(Field Options::*field, Unsigned low, Unsigned high) {
  return [=](Options& options, std::string_view value) -> std::optional<std::string> {
    auto number = ParseDecimal<Unsigned>(value, low, high);
    if (!number) return "a number from " + std::to_string(low) + " to " + std::to_string(high);
    options.*field = *number;
    return std::nullopt;
  };
}

// For a path and an optional path alike.
template <typename Field>
ValueSetter PathSetter(Field Options::*field) {
  return [=](Options& options, std::string_view value) -> std::optional<std::string> {
    if (value.empty()) return "a path";
    options.*field = std::filesystem::path(std::string(value));
    return std::nullopt;
  };
}

const std::vector<OptionRule>& Rules() {
  static const std::vector<OptionRule> rules = {
      {"--out", true, PathSetter(&Options::out)},
      {"--port", true, NumberSetter<std::uint16_t>(&Options::port, 0, std::numeric_limits<std::uint16_t>::max())},
      {"--once", false,
       [](Options& options, std::string_view) -> std::optional<std::string> {
         options.once = true;
         return std::nullopt;
       }},
      {"--end-with-parent", false,
       [](Options& options, std::string_view) -> std::optional<std::string> {
         options.end_with_parent = true;
         return std::nullopt;
       }},
      {"--ready-file", true, PathSetter(&Options::ready_file)},
      {"--max-job-bytes", true, NumberSetter<std::size_t>(&Options::max_job_bytes, 1, kLargestMaxJobBytes)},
      {"--idle-timeout-ms", true,
       NumberSetter<std::uint32_t>(&Options::idle_timeout_ms, 1, kLargestIdleTimeoutMs)},
      {"--job-timeout-ms", true,
       NumberSetter<std::uint32_t>(&Options::job_timeout_ms, 1, kLargestIdleTimeoutMs)},
      {"--max-connections", true,
       NumberSetter<std::size_t>(&Options::max_connections, 1, kLargestMaxConnections)},
      {"--http-port", true,
       NumberSetter<std::uint16_t>(&Options::http_port, 0, std::numeric_limits<std::uint16_t>::max())},
      {"--https-port", true,
       NumberSetter<std::uint16_t>(&Options::https_port, 0, std::numeric_limits<std::uint16_t>::max())},
      {"--tls-cert", true, PathSetter(&Options::tls_certificate)},
      {"--tls-key", true, PathSetter(&Options::tls_key)},
      {"--fixture", true, PathSetter(&Options::fixture)},
      {"--requests", true, PathSetter(&Options::requests)},
      {"--snmp-port", true,
       NumberSetter<std::uint16_t>(&Options::snmp_port, 0, std::numeric_limits<std::uint16_t>::max())},
  };
  return rules;
}

}  // namespace

std::optional<Options> ParseOptions(std::span<const char* const> args, std::string& error) {
  Options options;
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i] ? args[i] : "";
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const auto& candidate : Rules()) {
      if (candidate.name == name) rule = &candidate;
    }
    if (!rule) {
      error = arg.starts_with("-") ? "unknown option " + std::string(name) : "unexpected argument " + std::string(arg);
      return std::nullopt;
    }
    for (const auto& earlier : seen) {
      if (earlier == rule->name) {
        error = std::string(rule->name) + " is given twice";
        return std::nullopt;
      }
    }
    seen.push_back(rule->name);

    std::string_view value;
    if (!rule->takes_value) {
      if (equals != std::string_view::npos) {
        error = std::string(rule->name) + " takes no value";
        return std::nullopt;
      }
    } else if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && args[i + 1]) {
      value = args[++i];
    } else {
      error = std::string(rule->name) + " needs a value";
      return std::nullopt;
    }
    if (auto wrong = rule->set(options, value)) {
      error = std::string(rule->name) + " needs " + *wrong + ", not \"" + std::string(value) + "\"";
      return std::nullopt;
    }
  }
  if (options.out.empty()) {
    error = "--out DIR is required";
    return std::nullopt;
  }
  if (options.https_port && (!options.tls_certificate || !options.tls_key)) {
    error = "--https-port needs --tls-cert and --tls-key";
    return std::nullopt;
  }
  return options;
}

}  // namespace devsim
