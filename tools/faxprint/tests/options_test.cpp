// The faxprint command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace faxprint {
namespace {

std::optional<Options> Parse(const std::vector<const char*>& args, std::string& error) {
  return ParseOptions(std::span<const char* const>(args.data(), args.size()), error);
}

TEST(FaxprintOptions, ReadsQueueResolutionAndFiles) {
  struct Case {
    std::vector<const char*> args;
    std::optional<std::string> queue;
    std::optional<short> dpi;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"a.pbm"}, std::nullopt, std::nullopt, {"a.pbm"}},
      {{"--queue", "Office Fax", "a.pbm", "b.png"}, "Office Fax", std::nullopt, {"a.pbm", "b.png"}},
      {{"--queue=Fax", "--dpi=600", "a.pbm"}, "Fax", 600, {"a.pbm"}},
      {{"a.pbm", "--dpi", "200"}, std::nullopt, 200, {"a.pbm"}},
      {{"--", "--queue", "-"}, std::nullopt, std::nullopt, {"--queue", "-"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    std::string error;
    auto options = Parse(c.args, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->queue, c.queue);
    EXPECT_EQ(options->dpi, c.dpi);
    std::vector<std::string> files;
    for (const auto& f : options->files) files.push_back(f.string());
    EXPECT_EQ(files, c.files);
  }
}

TEST(FaxprintOptions, RefusesWhatItCannotUse) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"--queue", "Fax"},
      {"--queue"},
      {"--queue=", "a.pbm"},
      {"--queue", "A", "--queue", "B", "a.pbm"},
      {"--dpi", "abc", "a.pbm"},
      {"--dpi", "0", "a.pbm"},
      {"--dpi", "40000", "a.pbm"},
      {"--dpi=200x", "a.pbm"},
      {"--dpi", "200", "--dpi", "600", "a.pbm"},
      {"--colour", "a.pbm"},
      {"--queuex=Fax", "a.pbm"},
  };
  for (const auto& args : cases) {
    std::string line;
    for (const char* a : args) line += std::string(a) + " ";
    SCOPED_TRACE(line);
    std::string error;
    EXPECT_FALSE(Parse(args, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace faxprint
