// The devsim command line: what each option sets, and what is refused.
#include <gtest/gtest.h>

#include <vector>

#include "options.h"

namespace devsim {
namespace {

// The options with the job port's fields as given and the web side's unset.
Options Want(const char* out, std::uint16_t port, bool once, std::optional<std::filesystem::path> ready_file,
             std::size_t max_job_bytes, std::uint32_t idle_timeout_ms) {
  Options options;
  options.out = out;
  options.port = port;
  options.once = once;
  options.ready_file = std::move(ready_file);
  options.max_job_bytes = max_job_bytes;
  options.idle_timeout_ms = idle_timeout_ms;
  return options;
}

std::optional<Options> Parse(const std::vector<const char*>& args, std::string& error) {
  return ParseOptions(std::span<const char* const>(args.data(), args.size()), error);
}

TEST(ParseOptions, ReadsEveryOptionInBothForms) {
  struct Case {
    const char* name;
    std::vector<const char*> args;
    Options wanted;
  };
  const Case cases[] = {
      {"only --out: the defaults", {"--out", "jobs"}, Want("jobs", 9100, false, std::nullopt, 512u << 20, 30000)},
      {"everything, separate values",
       {"--out", "d", "--port", "0", "--once", "--ready-file", "r", "--max-job-bytes", "1", "--idle-timeout-ms", "5"},
       Want("d", 0, true, "r", 1, 5)},
      {"everything, joined values",
       {"--port=65535", "--ready-file=r f", "--max-job-bytes=2147483648", "--idle-timeout-ms=86400000", "--out=d"},
       Want("d", 65535, false, "r f", std::size_t{1} << 31, 86'400'000)},
      {"a value that starts with dashes", {"--out", "--once"}, Want("--once", 9100, false, std::nullopt, 512u << 20, 30000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const auto options = Parse(c.args, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->out, c.wanted.out);
    EXPECT_EQ(options->port, c.wanted.port);
    EXPECT_EQ(options->once, c.wanted.once);
    EXPECT_EQ(options->ready_file, c.wanted.ready_file);
    EXPECT_EQ(options->max_job_bytes, c.wanted.max_job_bytes);
    EXPECT_EQ(options->idle_timeout_ms, c.wanted.idle_timeout_ms);
  }
}

TEST(ParseOptions, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  const Case cases[] = {
      {{}, "--out DIR is required"},
      {{"--port", "9100"}, "--out DIR is required"},
      {{"--out", "d", "--port", "65536"}, "--port needs a number from 0 to 65535, not \"65536\""},
      {{"--out", "d", "--port", "-1"}, "--port needs a number"},
      {{"--out", "d", "--port", "+80"}, "--port needs a number"},
      {{"--out", "d", "--port", "80x"}, "--port needs a number"},
      {{"--out", "d", "--port="}, "--port needs a number"},
      {{"--out", "d", "--port", "99999999999999999999999"}, "--port needs a number"},
      {{"--out", "d", "--max-job-bytes", "0"}, "--max-job-bytes needs a number from 1 to 2147483648"},
      {{"--out", "d", "--max-job-bytes", "2147483649"}, "--max-job-bytes needs a number from 1 to 2147483648"},
      {{"--out", "d", "--idle-timeout-ms", "0"}, "--idle-timeout-ms needs a number from 1 to 86400000"},
      {{"--out", "d", "--job-timeout-ms", "0"}, "--job-timeout-ms needs a number from 1 to 86400000"},
      {{"--out", "d", "--max-connections", "0"}, "--max-connections needs a number from 1 to 256"},
      {{"--out", "d", "--max-connections", "257"}, "--max-connections needs a number from 1 to 256"},
      {{"--out", "d", "--port"}, "--port needs a value"},
      {{"--out"}, "--out needs a value"},
      {{"--out="}, "--out needs a path"},
      {{"--out", "d", "--ready-file="}, "--ready-file needs a path"},
      {{"--out", "d", "--once=yes"}, "--once takes no value"},
      {{"--out", "d", "--out", "e"}, "--out is given twice"},
      {{"--out", "d", "--verbose"}, "unknown option --verbose"},
      {{"--out", "d", "job.pjl"}, "unexpected argument job.pjl"},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const char* arg : c.args) trace += std::string(arg) + " ";
    SCOPED_TRACE(trace);
    std::string error;
    EXPECT_FALSE(Parse(c.args, error).has_value());
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace devsim
