// The plug-in's own Vantor.ini keys: defaults without the file, values from it.
#include "harlune_ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "driver_common/driver_config.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace harlune {
namespace {

class HarluneIniTest : public ::testing::Test {
 protected:
  void SetUp() override { driver_common::testing::SetModuleDirForTesting(platform::FromPath(root_.path())); }
  void TearDown() override { driver_common::testing::SetModuleDirForTesting(u""); }
  void WriteIni(const std::string& text) { std::ofstream(root_.path() / "Vantor.ini") << text; }
  platform::testing::TempMachineRoot root_;
};

TEST_F(HarluneIniTest, MissingFileGivesTheDefaults) {
  for (std::size_t i = 0; i < HarluneIniKeys().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadHarluneIniValue(static_cast<HarluneKey>(i)), static_cast<UINT>(HarluneIniKeys()[i].default_value));
  }
  const RegEntrySettings values = ReadRegEntrySettings();
  EXPECT_EQ(values.graphic_enhance_mode_rop, 0xCCCCu);
  EXPECT_EQ(values.brush_color_reduction_method, 0);
}

TEST_F(HarluneIniTest, ReadsEveryKeyOfTheTable) {
  // One block per section, as a section is looked up once.
  std::map<std::string, std::string> sections;
  for (std::size_t i = 0; i < HarluneIniKeys().size(); ++i) {
    const HarluneIniKey& key = HarluneIniKeys()[i];
    auto narrow = [](const char16_t* s) { return std::string(s, s + std::char_traits<char16_t>::length(s)); };
    sections[narrow(key.section)] += narrow(key.key) + "=" + std::to_string(100 + i) + "\n";
  }
  std::string text;
  for (const auto& [section, lines] : sections) text += "[" + section + "]\n" + lines;
  WriteIni(text);
  for (std::size_t i = 0; i < HarluneIniKeys().size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadHarluneIniValue(static_cast<HarluneKey>(i)), 100 + i);
  }
  const RegEntrySettings values = ReadRegEntrySettings();
  EXPECT_EQ(values.brush_color_reduction_method, 100);
  EXPECT_EQ(values.brush_color_reduction_threshold, 101);
  EXPECT_EQ(values.graphic_enhance_mode_transparent, 102u);
  EXPECT_EQ(values.graphic_enhance_mode_rop, 103u);
}

}  // namespace
}  // namespace harlune
