// libFuzzer target: devsim's command-line parser over any arguments (the
// input split at its NUL bytes). What it accepts must hold what the options
// promise: a folder to store jobs in, limits inside their ranges, and the
// TLS files whenever HTTPS is asked for; what it refuses must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fuzz_arguments.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::testing::FuzzArguments arguments(data, size);
  std::string error;
  const auto options = devsim::ParseOptions(arguments.args(), error);
  if (!options) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (options->out.empty()) std::abort();
  if (options->max_job_bytes == 0 || options->max_job_bytes > devsim::kLargestMaxJobBytes) std::abort();
  if (options->idle_timeout_ms == 0 || options->idle_timeout_ms > devsim::kLargestIdleTimeoutMs) std::abort();
  if (options->max_connections == 0 || options->max_connections > devsim::kLargestMaxConnections) std::abort();
  if (options->https_port && (!options->tls_certificate || !options->tls_key)) std::abort();
  return 0;
}
