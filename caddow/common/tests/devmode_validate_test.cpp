// Validation of a DEVMODE: one row per field range and repair.
#include "driver_common/devmode_validate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "settings_test_support.h"

namespace driver_common {
namespace {

// A value at a byte offset of the DEVMODE: 2 bytes in the standard part,
// 4 in the private part.
struct Field {
  std::size_t offset;
  LONG value;
};

void Put(DRVDEVMODE& devmode, const Field& field) {
  if (field.offset < 220) {
    test::PutShort(&devmode, field.offset, static_cast<SHORT>(field.value));
  } else {
    test::PutLong(&devmode, field.offset, field.value);
  }
}

LONG Get(const DRVDEVMODE& devmode, std::size_t offset) {
  return offset < 220 ? test::GetShort(&devmode, offset) : test::GetLong(&devmode, offset);
}

struct ValidationCase {
  ValidationCase(const char* name, std::vector<Field> writes, std::vector<Field> expect, BOOL result = TRUE,
                 int measure = 1, std::string vantor_ini = {})
      : name(name), writes(std::move(writes)), expect(std::move(expect)), result(result), measure(measure),
        vantor_ini(std::move(vantor_ini)) {}
  const char* name;
  std::vector<Field> writes;
  std::vector<Field> expect;
  BOOL result;
  int measure;
  std::string vantor_ini;
};

void RunCases(const std::vector<ValidationCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment(c.measure);
    if (!c.vantor_ini.empty()) environment.WriteVantorIni(c.vantor_ini);
    auto devmode = test::MakeDefaultDevMode();
    for (const auto& write : c.writes) Put(*devmode, write);
    EXPECT_EQ(ValidateDevMode(*devmode), c.result);
    for (const auto& expect : c.expect) {
      EXPECT_EQ(Get(*devmode, expect.offset), expect.value) << "offset " << expect.offset;
    }
  }
}

TEST(ValidateDevMode, RefusesRecordsThatAreNotTheDriversAndChangesNothing) {
  // Each row also carries a bad orientation, which must stay unrepaired.
  RunCases({
      {"dmSize below 220", {{68, 219}, {76, 7}}, {{76, 7}}, FALSE},
      {"dmSize above 220 is not searched for a private part", {{68, 224}, {76, 7}}, {{76, 7}}, FALSE},
      {"dmDriverExtra below 4876", {{70, 4875}, {76, 7}}, {{76, 7}}, FALSE},
      {"driver version 0x300", {{66, 0x300}, {76, 7}}, {{76, 7}}, FALSE},
      {"dmSpecVersion 0x400", {{64, 0x400}, {76, 7}}, {{76, 7}}, FALSE},
      {"driver version 0x500 is accepted", {{66, 0x500}, {76, 7}}, {{76, 1}, {66, 0x500}}, TRUE},
      {"a larger dmDriverExtra is accepted", {{70, 5000}}, {}, TRUE},
  });
}

TEST(ValidateDevMode, RepairsTheStandardPart) {
  RunCases({
      {"orientation 3", {{76, 3}}, {{76, 1}}},
      {"orientation 2 stays", {{76, 2}}, {{76, 2}}},
      {"unknown paper, US", {{78, 2}}, {{78, 1}}},
      {"unknown paper, metric", {{78, 2}}, {{78, 9}}, TRUE, 0},
      {"postcard paper stays", {{78, 43}}, {{78, 43}}},
      {"bin 259 is accepted", {{88, 259}}, {{88, 259}}},
      {"bin 5 becomes automatic", {{88, 5}}, {{88, 7}}},
      {"collate 2", {{100, 2}}, {{100, 0}}},
      {"scale 24", {{84, 24}}, {{84, 100}}},
      {"scale 400 stays", {{84, 400}}, {{84, 400}}},
      {"copies 0", {{86, 0}}, {{86, 1}}},
      {"copies 100", {{86, 100}}, {{86, 1}}},
      {"quality 300 goes up to 400", {{90, 300}}, {{90, 400}}},
      {"quality 500 goes up to 600", {{90, 500}}, {{90, 600}}},
      {"quality 250 goes down to 200", {{90, 250}}, {{90, 200}}},
      {"quality 0", {{90, 0}}, {{90, 200}}},
      {"quality 9999", {{90, 9999}}, {{90, 600}}},
      {"quality -2 stays", {{90, -2}}, {{90, -2}}},
      {"quality -4 stays", {{90, -4}}, {{90, -4}}},
      {"quality -5", {{90, -5}}, {{90, 200}}},
      {"Y resolution 300", {{96, 300}}, {{96, 400}}},
      {"colour 2", {{92, 2}}, {{92, 1}}},
      {"duplex 4", {{94, 4}}, {{94, 1}}},
      {"duplex 3 stays", {{94, 3}}, {{94, 3}}},
      {"TrueType option 2", {{98, 2}}, {{98, 1}}},
  });
}

TEST(ValidateDevMode, RefusesAPrivatePartWithoutItsMarkerOrWithReservedBytes) {
  RunCases({
      {"marker 4875", {{244, 4875}, {248, 0}}, {{248, 0}}, FALSE},
      {"settings offset 52 not zero", {{260, 1}, {248, 0}}, {{248, 0}}, FALSE},
  });
}

TEST(ValidateDevMode, BringsEveryPrivateFieldIntoRange) {
  const std::string options = "[DeviceOption]\r\nCassette2=1\r\nCassette3=5\r\nFinisher=1\r\nPunchUnit=0\r\n";
  RunCases({
      {"copies 0", {{248, 0}}, {{248, 1}}},
      {"copies 100", {{248, 100}}, {{248, 1}}},
      {"copies 99 stay", {{248, 99}}, {{248, 99}}},
      {"sort 2", {{252, 2}}, {{252, 0}}},
      {"document size -1 survives", {{256, -1}}, {{256, -1}}},
      {"document size 16, US", {{256, 16}}, {{256, 3}}},
      {"document size 16, metric", {{256, 16}}, {{256, 0}}, TRUE, 0},
      {"document size 15 stays", {{256, 15}}, {{256, 15}}},
      {"paper source 9", {{272, 9}}, {{272, 0}}},
      {"paper source 8 stays", {{272, 8}}, {{272, 8}}},
      {"output tray 2", {{276, 2}}, {{276, 0}}},
      {"media 6", {{280, 6}}, {{280, 0}}},
      {"media 5 stays", {{280, 5}}, {{280, 5}}},
      {"orientation 0", {{284, 0}}, {{284, 1}}},
      {"shift 2", {{288, 2}}, {{288, 0}}},
      {"flag 2 clears its header copy", {{292, 2}, {236, 1}}, {{292, 0}, {236, 0}}},
      {"flag 1 keeps its header copy", {{292, 1}, {236, 1}}, {{292, 1}, {236, 1}}},
      {"paper-size flag 2", {{296, 2}}, {{296, 0}}},
      {"paper size 16", {{300, 16}}, {{300, -1}}},
      {"paper size 0 stays", {{300, 0}}, {{300, 0}}},
      {"fit 2", {{304, 2}}, {{304, 0}}},
      {"zoom 249", {{308, 249}}, {{308, 1000}}},
      {"zoom 4001", {{308, 4001}}, {{308, 1000}}},
      {"zoom 250 stays", {{308, 250}}, {{308, 250}}},
      {"fit to paper recomputes the zoom", {{304, 1}, {256, 3}, {300, 0}, {308, 77}}, {{308, 972}}},
      {"fit with no paper size gives 1000", {{304, 1}, {300, -1}, {308, 77}}, {{308, 1000}}},
      {"paint caller 2", {{312, 2}}, {{312, 0}}},
      {"skip blank 2", {{316, 2}}, {{316, 0}}},
      {"rotate sort 2", {{320, 2}}, {{320, 0}}},
      {"graphic enhanced 2", {{324, 2}}, {{324, 0}}},
      {"cover sheet 2", {{328, 2}}, {{328, 0}}},
      {"cover-sheet source is not validated", {{332, 99}}, {{332, 99}}},
      {"second paper code follows the document size", {{256, 6}, {336, 16}}, {{336, 6}}},
      {"second paper code -1 stays", {{336, -1}}, {{336, -1}}},
      {"second orientation follows the orientation", {{284, 2}, {340, 0}}, {{340, 2}}},
      {"N-up 18", {{344, 18}}, {{344, 0}}},
      {"N-up order unchecked without N-up", {{352, 4}}, {{352, 4}}},
      {"N-up order 4 with N-up", {{344, 1}, {352, 4}}, {{352, 0}}},
      {"border lines unchecked without N-up", {{360, 2}}, {{360, 2}}},
      {"border lines 2 with N-up", {{344, 3}, {360, 2}}, {{360, 0}}},
      {"binding position 4", {{384, 4}}, {{384, 0}}},
      {"duplex 2", {{388, 2}}, {{388, 0}}},
      {"binding edge is not validated", {{392, 9}}, {{392, 9}}},
      {"margin unit 2, US", {{396, 2}}, {{396, 1}}},
      {"margin unit 2, metric", {{396, 2}}, {{396, 0}}, TRUE, 0},
      {"front margin 118 inch units", {{396, 1}, {400, 118}}, {{400, 118}}},
      {"front margin 119 inch units", {{396, 1}, {400, 119}}, {{400, 0}}},
      {"front margin 300 metric", {{396, 0}, {400, 300}}, {{400, 300}}},
      {"front margin 301 metric", {{396, 0}, {400, 301}}, {{400, 0}}},
      {"front margin -1", {{400, -1}}, {{400, 0}}},
      {"back margin unchecked without duplex", {{396, 1}, {404, 119}}, {{404, 119}}},
      {"back margin 119 with duplex", {{396, 1}, {388, 1}, {404, 119}}, {{404, 0}}},
      {"rotate 180 is not validated", {{412, 7}}, {{412, 7}}},
      {"toner save 2", {{424, 2}}, {{424, 0}}},
      {"density 51", {{428, 51}}, {{428, 0}}},
      {"density -50 stays", {{428, -50}}, {{428, -50}}},
      {"resolution choice 4", {{436, 4}}, {{436, 0}}},
      {"code 11 stays", {{452, 11}}, {{452, 11}}},
      {"code 4", {{452, 4}}, {{452, 1}}},
      {"manual tray 2", {{460, 2}}, {{460, 1}}},
      {"cassette 2 takes its Vantor.ini default", {{464, 2}}, {{464, 1}}, TRUE, 1, options},
      {"cassette 3 default taken as 0/1", {{468, 2}}, {{468, 1}}, TRUE, 1, options},
      {"cassette 4 default without a key", {{472, 2}}, {{472, 0}}, TRUE, 1, options},
      {"cassette 2 without Vantor.ini", {{464, 2}}, {{464, 0}}},
      {"cassette 5 is not validated", {{476, 7}}, {{476, 7}}},
      {"finisher default", {{496, 3}}, {{496, 1}}, TRUE, 1, options},
      {"valid device option stays", {{496, 0}}, {{496, 0}}, TRUE, 1, options},
      {"option value is not validated", {{504, 99}}, {{504, 99}}},
      {"roof cassette is not validated", {{512, 5}}, {{512, 5}}},
      {"staple 2", {{520, 2}}, {{520, 0}}},
      {"staple position unchecked with staple off", {{524, 6}}, {{524, 6}}},
      {"staple position 6 with staple on", {{520, 1}, {524, 6}}, {{524, 1}}},
      {"staple flag 2, metric", {{528, 2}}, {{528, 0}}, TRUE, 0},
      {"staple unit 2, US", {{536, 2}}, {{536, 1}}},
      {"staple distance by its unit", {{536, 1}, {540, 119}, {544, 118}}, {{540, 0}, {544, 118}}},
      {"staple distance metric", {{536, 0}, {540, 300}, {544, 301}}, {{540, 300}, {544, 0}}},
      {"punch kind 7 with punch on", {{552, 1}, {556, 7}}, {{556, 1}}},
      {"punch kind unchecked with punch off", {{556, 7}}, {{556, 7}}},
      {"punch flag 2, US", {{560, 2}}, {{560, 1}}},
      {"punch unit 2, metric", {{568, 2}}, {{568, 0}}, TRUE, 0},
      {"punch distance by its unit", {{568, 1}, {572, 200}}, {{572, 0}}},
      {"success dialog is not validated", {{588, 3}}, {{588, 3}}},
      {"submit list 2", {{644, 2}}, {{644, 0}}},
      {"simple mode 2", {{648, 2}}, {{648, 0}}},
      {"job type 5", {{652, 5}}, {{652, 0}}},
      {"job type 4 stays", {{652, 4}}, {{652, 4}}},
      {"secure print 2", {{1064, 2}}, {{1064, 0}}},
      {"HTTP port 0 with the flag survives", {{1072, 1}, {1076, 0}}, {{1076, 0}}},
      {"HTTP port 65536 with the flag", {{1072, 1}, {1076, 65536}}, {{1076, 80}}},
      {"HTTP port unchecked without the flag", {{1076, 65536}}, {{1076, 65536}}},
      {"own-port flag 2", {{1072, 2}, {1076, 65536}}, {{1072, 0}, {1076, 65536}}},
  });
}

TEST(ValidateDevMode, KeepsBookletOnlyWithItsConditionsAndTurnsItsBinding) {
  // Booklet needs N-up 1, duplex 1, fit to paper 1 and the paper-size flag 1.
  const std::vector<Field> booklet = {{380, 2}, {344, 1}, {388, 1}, {304, 1}, {296, 1}};
  auto with = [&](std::vector<Field> more) {
    std::vector<Field> writes = booklet;
    writes.insert(writes.end(), more.begin(), more.end());
    return writes;
  };
  RunCases({
      {"portrait turns position 2 to 0", with({{384, 2}, {392, 3}}), {{380, 2}, {384, 0}, {392, 1}}},
      {"portrait turns position 3 to 1", with({{384, 3}}), {{384, 1}, {392, 2}}},
      {"portrait keeps position 1", with({{384, 1}, {392, 3}}), {{384, 1}, {392, 3}}},
      {"landscape turns position 0 to 2", with({{284, 2}, {384, 0}}), {{384, 2}, {392, 0}}},
      {"landscape turns position 1 to 3", with({{284, 2}, {384, 1}}), {{384, 3}, {392, 3}}},
      {"booklet paper 18", with({{380, 18}, {384, 2}}), {{380, 0}, {384, 2}}},
      {"without duplex", with({{388, 0}, {384, 2}}), {{380, 0}, {384, 2}}},
      {"without N-up 1", with({{344, 3}, {384, 2}}), {{380, 0}, {384, 2}}},
      {"without fit", with({{304, 0}}), {{380, 0}}},
      {"without the paper-size flag", with({{296, 0}}), {{380, 0}}},
  });
}

TEST(ValidateDevMode, EmptiesUserTextsThatHaveNoTerminatorWithinTheirLimit) {
  struct TextCase {
    const char* name;
    std::size_t offset;
    std::size_t length;
    bool kept;
  };
  static constexpr TextCase kCases[] = {
      {"display name 64", 656, 64, true},  {"display name 65", 656, 65, false},
      {"user name 64", 792, 64, true},     {"user name 65", 792, 65, false},
      {"user group 30", 928, 30, true},    {"user group 31", 928, 31, false},
      // The password field holds the codec's seal, which may fill it up to its terminator.
      {"password 32", 992, 32, true},      {"password 35", 992, 35, true},
      {"password 36", 992, 36, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    auto devmode = test::MakeDefaultDevMode();
    test::PutText(devmode.get(), c.offset, c.length);
    EXPECT_TRUE(ValidateDevMode(*devmode));
    EXPECT_EQ(test::GetText(devmode.get(), c.offset).size(), c.kept ? c.length : 0u);
    if (!c.kept) {
      // An emptied field is cleared whole, not only its first character.
      const auto* bytes = reinterpret_cast<const BYTE*>(devmode.get());
      for (std::size_t i = 0; i < 2 * c.length; ++i) EXPECT_EQ(bytes[c.offset + i], 0) << i;
    }
  }
}

TEST(ValidateDevMode, ReadsNothingPastTheSizesOfAShortRecord) {
  // A bare DEVMODEW (no private part) in a buffer of exactly its size: the
  // sanitizers catch any read behind it.
  test::SettingsEnvironment environment;
  auto buffer = std::make_unique<BYTE[]>(sizeof(DEVMODEW));
  std::memset(buffer.get(), 0, sizeof(DEVMODEW));
  auto* dm = reinterpret_cast<DEVMODEW*>(buffer.get());
  dm->dmSpecVersion = 0x401;
  dm->dmDriverVersion = 0x400;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 0;
  EXPECT_FALSE(ValidateDevMode(*reinterpret_cast<DRVDEVMODE*>(dm)));
  dm->dmDriverExtra = 4876;  // claims a private part it does not have; dmSize 188 is refused first
  dm->dmSize = 188;
  EXPECT_FALSE(ValidateDevMode(*reinterpret_cast<DRVDEVMODE*>(dm)));
}

TEST(ValidateDevMode, SecondRunChangesNothing) {
  test::SettingsEnvironment environment;
  auto devmode = test::MakeDefaultDevMode();
  const std::vector<Field> writes = {{76, 9}, {90, 300}, {248, 0}, {304, 1}, {256, 3}, {300, 0}, {380, 5},
                                     {400, 999}, {1072, 1}, {1076, 70000}, {520, 1}, {524, 9}};
  for (const auto& write : writes) Put(*devmode, write);
  ASSERT_TRUE(ValidateDevMode(*devmode));
  DRVDEVMODE once = *devmode;
  ASSERT_TRUE(ValidateDevMode(*devmode));
  EXPECT_EQ(std::memcmp(&once, devmode.get(), sizeof once), 0);
}

}  // namespace
}  // namespace driver_common
