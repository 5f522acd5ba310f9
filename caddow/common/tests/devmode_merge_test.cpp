// Merging an application's DEVMODE into the driver's by its dmFields.
#include "driver_common/devmode_merge.h"

#include <gtest/gtest.h>

#include <vector>

#include "settings_test_support.h"

namespace driver_common {
namespace {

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
  if (offset == 72) return test::GetLong(&devmode, offset);  // dmFields
  return offset < 220 ? test::GetShort(&devmode, offset) : test::GetLong(&devmode, offset);
}

constexpr DWORD kInBuffer = DM_IN_BUFFER;
constexpr DWORD kPrompt = DM_IN_BUFFER | DM_IN_PROMPT;

struct MergeCase {
  MergeCase(const char* name, DWORD mode, DWORD fields, std::vector<Field> input, std::vector<Field> out_expect,
            std::vector<Field> in_expect = {}, std::string vantor_ini = {})
      : name(name), mode(mode), fields(fields), input(std::move(input)), out_expect(std::move(out_expect)),
        in_expect(std::move(in_expect)), vantor_ini(std::move(vantor_ini)) {}
  const char* name;
  DWORD mode;
  DWORD fields;  // the input's dmFields
  std::vector<Field> input;
  std::vector<Field> out_expect;
  std::vector<Field> in_expect;
  std::string vantor_ini;
};

void RunCases(const std::vector<MergeCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    if (!c.vantor_ini.empty()) environment.WriteVantorIni(c.vantor_ini);
    auto output = test::MakeDefaultDevMode();
    auto input = test::MakeDefaultDevMode();
    input->dm.dmFields = c.fields;
    for (const auto& write : c.input) Put(*input, write);
    EXPECT_TRUE(MergeDevMode(c.mode, output.get(), input.get()));
    for (const auto& e : c.out_expect) EXPECT_EQ(Get(*output, e.offset), e.value) << "output offset " << e.offset;
    for (const auto& e : c.in_expect) EXPECT_EQ(Get(*input, e.offset), e.value) << "input offset " << e.offset;
  }
}

TEST(MergeDevMode, TakesOnlyTheStandardFieldsTheInputNames) {
  RunCases({
      {"quality 300 is not known to the merge", kInBuffer, DM_PRINTQUALITY, {{90, 300}},
       {{90, 200}, {96, 200}, {166, 200}, {436, 0}}},
      {"quality -2 reads as 400", kInBuffer, DM_PRINTQUALITY, {{90, -2}}, {{90, 400}, {96, 400}, {166, 400}, {436, 2}}},
      {"quality -3 reads as 600", kInBuffer, DM_PRINTQUALITY | DM_YRESOLUTION, {{90, -3}},
       {{90, 600}, {96, 600}, {72, 0x11703 | DM_YRESOLUTION}, {436, 3}}},
      {"quality without its bit", kInBuffer, DM_COPIES, {{90, 600}, {86, 2}}, {{90, 200}, {86, 2}}},
      {"copies 0 become 1", kInBuffer, DM_COPIES, {{86, 0}}, {{86, 1}}},
      {"copies without their bit", kInBuffer, DM_ORIENTATION, {{86, 7}}, {{86, 1}}},
      {"paper A4 is taken", kInBuffer, DM_PAPERSIZE, {{78, 9}}, {{78, 9}}},
      {"an unknown paper is not", kInBuffer, DM_PAPERSIZE, {{78, 2}}, {{78, 1}, {72, 0x11703}}},
      {"length and width as they are", kInBuffer, DM_PAPERLENGTH | DM_PAPERWIDTH, {{80, 1234}, {82, 567}},
       {{80, 1234}, {82, 567}, {72, 0x11703 | DM_PAPERLENGTH | DM_PAPERWIDTH}}},
      {"a known bin", kInBuffer, DM_DEFAULTSOURCE, {{88, 258}}, {{88, 258}}},
      {"an unknown bin is automatic", kInBuffer, DM_DEFAULTSOURCE, {{88, 259}}, {{88, 7}}},
      {"orientation 3 is portrait", kInBuffer, DM_ORIENTATION, {{76, 3}}, {{76, 1}}},
      {"orientation 2", kInBuffer, DM_ORIENTATION, {{76, 2}}, {{76, 2}}},
      {"the TrueType bit goes", kInBuffer, 0, {}, {{72, 0x11703 & ~DM_TTOPTION}}},
  });
}

TEST(MergeDevMode, PromptingBringsTheInputsPrivateFieldsInLine) {
  RunCases({
      {"paper sets the document size", kPrompt, DM_PAPERSIZE, {{78, 8}}, {{256, 6}, {336, 6}}, {{256, 6}, {336, 6}}},
      {"document size -1 is kept", kPrompt, DM_PAPERSIZE, {{78, 8}, {256, -1}}, {{256, -1}}, {{256, -1}}},
      {"without prompting the document size stays", kInBuffer, DM_PAPERSIZE, {{78, 8}}, {{78, 8}, {256, 3}},
       {{256, 3}}},
      {"source sets the source choice", kPrompt, DM_DEFAULTSOURCE, {{88, 258}}, {{272, 5}}, {{272, 5}}},
      {"quality sets the resolution choice", kPrompt, DM_PRINTQUALITY, {{90, 600}, {436, 0}}, {{436, 3}},
       {{436, 3}}},
      {"copies follow", kPrompt, DM_COPIES, {{86, 5}}, {{86, 5}, {248, 5}}, {{248, 5}}},
      {"two-up order follows landscape", kPrompt, DM_ORIENTATION, {{76, 2}, {344, 1}, {352, 0}},
       {{284, 2}, {340, 2}, {352, 1}}},
      {"two-up order follows portrait", kPrompt, DM_ORIENTATION, {{76, 1}, {284, 2}, {344, 1}, {352, 3}},
       {{284, 1}, {352, 0}}},
      {"four-up order is left alone", kPrompt, DM_ORIENTATION, {{76, 2}, {344, 3}, {352, 0}}, {{352, 0}}},
  });
}

TEST(MergeDevMode, CarriesThePrivatePartOnlyWithItsMarker) {
  RunCases({
      {"private blocks follow", kInBuffer, 0, {{248, 9}, {308, 1500}, {652, 2}, {1076, 8080}},
       {{248, 9}, {308, 1500}, {652, 2}, {1076, 8080}}},
      {"finishing block does not", kInBuffer, 0, {{520, 1}, {524, 3}}, {{520, 0}, {524, 0}}},
      {"no marker: standard part only", kInBuffer, DM_COPIES, {{244, 0}, {248, 9}, {86, 4}}, {{86, 4}, {248, 1}}},
      {"header values in range", kInBuffer, 0, {{224, 2}, {228, 11}, {232, 1}, {236, 1}},
       {{224, 2}, {228, 11}, {232, 1}, {236, 1}}},
      {"header values out of range", kInBuffer, 0, {{224, 3}, {228, 4}, {232, 2}, {236, 5}},
       {{224, 1}, {228, 0}, {232, 0}, {236, 0}}},
      {"collate 2 ends as 0", kPrompt, DM_COLLATE, {{100, 2}, {232, 1}}, {{100, 0}}, {{232, 0}}},
      {"collate 1", kPrompt, DM_COLLATE, {{100, 1}}, {{100, 1}, {232, 0}}, {{232, 1}}},
      {"second paper and orientation follow", kInBuffer, 0, {{256, 6}, {336, 0}, {284, 2}, {340, 1}},
       {{336, 6}, {340, 2}}},
      {"fit to paper recomputes the zoom", kInBuffer, 0, {{304, 1}, {256, 3}, {300, 0}, {308, 10}}, {{308, 972}}},
      {"skip-blank pages from Vantor.ini", kInBuffer, 0, {{316, 0}}, {{316, 1}}, {},
       "[RegEntry]\r\nNotBlankPaperPrinting=1\r\n"},
      {"skip-blank pages without Vantor.ini", kInBuffer, 0, {{316, 1}}, {{316, 0}}},
  });
}

TEST(MergeDevMode, DuplexFollowsTheRemoteSessionMode) {
  const std::string citrix = "[Citrix]\r\nFCitrix=1\r\n";
  const std::string other = "[Citrix]\r\nFCitrix=1\r\n[UI]\r\nOther=1\r\n";
  RunCases({
      {"remote session: portrait 3 turns edge 1 to 0", kInBuffer, DM_DUPLEX, {{94, 3}, {392, 1}, {388, 0}},
       {{94, 3}, {388, 1}, {392, 0}, {72, 0x11703}}, {{388, 1}}, citrix},
      {"remote session: simplex clears the duplex flag", kInBuffer, DM_DUPLEX, {{94, 1}, {388, 1}},
       {{94, 1}, {388, 0}}, {}, citrix},
      {"Other set: the document's own flag is off", kPrompt, DM_DUPLEX, {{94, 3}, {392, 1}},
       {{94, 1}, {392, 1}}, {{94, 1}}, other},
      {"Other set: the document's own flag is on", kInBuffer, DM_DUPLEX, {{94, 3}, {392, 1}, {1068, 1}},
       {{94, 3}, {392, 0}}, {}, other},
      {"prompting without remote session resets duplex", kPrompt, DM_DUPLEX, {{94, 3}}, {{94, 1}}, {{94, 1}}},
      {"prompting turns the booklet binding", kPrompt, DM_DUPLEX, {{94, 3}, {380, 1}, {384, 2}},
       {{384, 0}, {392, 1}}, {{384, 0}}},
      {"without prompting dmDuplex is taken", kInBuffer, DM_DUPLEX, {{94, 2}}, {{94, 2}}},
  });
}

TEST(MergeDevMode, DoesNothingWithoutABufferOrTheDriversExactSize) {
  struct RefusalCase {
    const char* name;
    DWORD mode;
    Field write;
  };
  static constexpr RefusalCase kCases[] = {
      {"no DM_IN_BUFFER", DM_IN_PROMPT, {244, 4876}},
      {"dmSize 219", kInBuffer, {68, 219}},
      {"dmDriverExtra 4877", kInBuffer, {70, 4877}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    auto output = test::MakeDefaultDevMode();
    auto input = test::MakeDefaultDevMode();
    input->dm.dmFields = DM_COPIES | DM_ORIENTATION;
    input->dm.dmCopies = 9;
    input->dm.dmOrientation = 2;
    input->Blocks.Zoom = 3000;
    Put(*input, c.write);
    const DRVDEVMODE before = *output;
    EXPECT_TRUE(MergeDevMode(c.mode, output.get(), input.get()));
    EXPECT_EQ(std::memcmp(&before, output.get(), sizeof before), 0);
  }
  test::SettingsEnvironment environment;
  auto devmode = test::MakeDefaultDevMode();
  EXPECT_TRUE(MergeDevMode(kInBuffer, nullptr, devmode.get()));
  EXPECT_TRUE(MergeDevMode(kInBuffer, devmode.get(), nullptr));
}

TEST(RemoteDuplexRules, TurnTheBindingByOrientationDuplexAndLayout) {
  struct DuplexCase {
    LONG orientation;
    SHORT dm_duplex;
    LONG nup;
    LONG booklet;
    LONG position;
    LONG edge;
    // expected
    LONG flag;
    SHORT out_duplex;
    LONG out_position;
    LONG out_edge;
  };
  static constexpr DuplexCase kCases[] = {
      // Portrait, 3: edge turn A.
      {1, 3, 0, 0, 0, 1, 1, 3, 0, 0}, {1, 3, 0, 0, 0, 2, 1, 3, 0, 3}, {1, 3, 0, 0, 0, 0, 1, 3, 0, 0},
      {1, 3, 1, 0, 0, 0, 1, 3, 0, 1}, {1, 3, 5, 0, 0, 3, 1, 3, 0, 2},
      // Portrait, 2: edge turn B.
      {1, 2, 0, 0, 0, 0, 1, 2, 0, 1}, {1, 2, 0, 0, 0, 3, 1, 2, 0, 2}, {1, 2, 1, 0, 0, 1, 1, 2, 0, 0},
      // Landscape, 3: turn B; landscape, 2: turn A.
      {2, 3, 0, 0, 0, 0, 1, 3, 0, 1}, {2, 2, 0, 0, 0, 1, 1, 2, 0, 0}, {2, 2, 5, 0, 0, 0, 1, 2, 0, 1},
      // Booklet: the position turns instead of the edge.
      {1, 3, 0, 1, 2, 1, 1, 3, 0, 1}, {1, 2, 0, 1, 3, 1, 1, 2, 1, 1}, {2, 3, 0, 1, 0, 1, 1, 3, 2, 1},
      {2, 2, 0, 1, 1, 1, 1, 2, 3, 1},
      // Simplex or anything else: flag off, dmDuplex 1, binding untouched.
      {1, 1, 0, 0, 2, 1, 0, 1, 2, 1}, {2, 4, 0, 1, 0, 0, 0, 1, 0, 0},
  };
  test::SettingsEnvironment environment;
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << " dmDuplex " << c.dm_duplex << " N-up "
                                      << c.nup << " booklet " << c.booklet << " position " << c.position
                                      << " edge " << c.edge);
    auto devmode = test::MakeDefaultDevMode();
    devmode->Blocks.Orientation = c.orientation;
    devmode->dm.dmDuplex = c.dm_duplex;
    devmode->Blocks.Nup = c.nup;
    devmode->Blocks.BookletPaper = c.booklet;
    devmode->Blocks.BindingPosition = c.position;
    devmode->Blocks.BindingEdge = c.edge;
    ApplyRemoteDuplexRules(*devmode);
    EXPECT_EQ(devmode->Blocks.Duplex, c.flag);
    EXPECT_EQ(devmode->dm.dmDuplex, c.out_duplex);
    EXPECT_EQ(devmode->Blocks.BindingPosition, c.out_position);
    EXPECT_EQ(devmode->Blocks.BindingEdge, c.out_edge);
  }
}

}  // namespace
}  // namespace driver_common
