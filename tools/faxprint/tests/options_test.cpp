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

TEST(FaxprintOptions, ReadsThePageLimit) {
  std::string error;
  const std::vector<const char*> none = {"a.pbm"};
  EXPECT_EQ(Parse(none, error)->max_pages, std::nullopt);
  const std::vector<const char*> lowest = {"--max-pages", "1", "a.pbm"};
  EXPECT_EQ(Parse(lowest, error)->max_pages, 1u);
  const std::vector<const char*> highest = {"--max-pages=100000", "a.pbm"};
  EXPECT_EQ(Parse(highest, error)->max_pages, 100000u);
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
      {"--max-pages", "0", "a.pbm"},
      {"--max-pages", "100001", "a.pbm"},
      {"--max-pages=-1", "a.pbm"},
      {"--max-pages", "2", "--max-pages=3", "a.pbm"},
      {"a.pbm", "--max-pages"},
      {"--colour", "a.pbm"},
      {"--queuex=Fax", "a.pbm"},
      {"-o", "nup=3", "a.pbm"},
      {"-o", "nup", "a.pbm"},
      {"-o", "zoom=100", "a.pbm"},
      {"-o", "copies=0", "a.pbm"},
      {"-o", "copies=100", "a.pbm"},
      {"-o", "copies=2x", "a.pbm"},
      {"-o", "paper=A4", "a.pbm"},
      {"-o", "nup=2", "-o", "nup=4", "a.pbm"},
      {"--dpi", "400", "-o", "resolution=400", "a.pbm"},
      {"a.pbm", "-o"},
      {"-o", "nup=2"},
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

TEST(FaxprintOptions, ReadsTheJobSettingsAsTheDriverStoresThem) {
  std::string error;
  auto options = Parse({"-o", "nup=4", "-onup-order=down-then-left", "-o", "duplex=on", "-o", "binding=top",
                        "-o", "paper=a4", "-o", "orientation=landscape", "-o", "resolution=600", "-o", "copies=99",
                        "a.pbm"},
                       error);
  ASSERT_TRUE(options) << error;
  struct Expected {
    std::string_view name;
    LONG code;
  };
  // N-up choice 3, page order 3, duplex flag, binding edge 0, paper row 5,
  // DMORIENT_LANDSCAPE, dots per inch, copies.
  const Expected expected[] = {{"nup", 3},         {"nup-order", 3},   {"duplex", 1},     {"binding", 0},
                               {"paper", 5},       {"orientation", 2}, {"resolution", 600}, {"copies", 99}};
  ASSERT_EQ(options->settings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(std::string(expected[i].name));
    EXPECT_EQ(options->settings[i].kind->name, expected[i].name);
    EXPECT_EQ(options->settings[i].code, expected[i].code);
  }
  EXPECT_EQ(options->files.size(), 1u);
}

TEST(FaxprintOptions, HelpNeedsNoFileAndListsEverySettingWithItsValues) {
  std::string error;
  auto options = Parse({"--help"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->help);
  const std::string text = DescribeSettings();
  for (const SettingKind& kind : OfferedSettings()) {
    SCOPED_TRACE(std::string(kind.name));
    EXPECT_NE(text.find("-o " + std::string(kind.name) + "="), std::string::npos);
    for (const SettingValue& value : kind.values) {
      std::string parsed_error;
      auto setting = ParseJobSetting(std::string(kind.name) + "=" + std::string(value.name), parsed_error);
      ASSERT_TRUE(setting) << parsed_error;
      EXPECT_EQ(setting->code, value.code);
    }
  }
  EXPECT_NE(text.find("paper=letter|half-letter|legal|11x17|a3|a4|a5|a6|b4|b5|f4|executive|postcard|dl|com10|monarch"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("copies=1 to 99"), std::string::npos) << text;
}

}  // namespace
}  // namespace faxprint
