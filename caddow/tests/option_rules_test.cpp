// The option availability tests and conflict rules, one table per rule.
#include "driver_common/option_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "driver_common/default_settings.h"
#include "temp_machine_root.h"

namespace caddow {
namespace {

// A settings field by its offset in the record (the offsets of the format).
struct Field {
  std::size_t offset;
  LONG value;
};

// Settings offsets used below.
constexpr std::size_t kDocumentSize = 48, kPaperSource = 64, kOutputTray = 68, kMediaType = 72,
                      kOrientation = 76, kShift = 80, kPaperSizeFlag = 88, kPaperSize = 92, kFitToPaper = 96,
                      kZoom = 100, kRotateSort = 112, kCoverSheet = 120, kCoverSource = 124, kNup = 136,
                      kNupOrder = 144, kNupBorder = 152, kBooklet = 172, kBindingPosition = 176, kDuplex = 180,
                      kBindingEdge = 184, kOptCassette2 = 256, kOptCassette3 = 260, kOptCabinet = 272,
                      kOptDuplexUnit = 276, kOptTwoBinTray = 284, kOptFinisher = 288, kOptPunchKit = 292,
                      kStaple = 312, kStaplePosition = 316, kPunch = 344, kPunchKind = 348, kSuccessDialog = 380,
                      kSimpleMode = 440, kJobType = 444, kUserName = 448 + 136, kSecurePrint = 448 + 408;

LONG Get(const DRVSETTINGS& settings, std::size_t offset) {
  LONG value;
  std::memcpy(&value, reinterpret_cast<const BYTE*>(&settings) + offset, sizeof value);
  return value;
}
void Put(DRVSETTINGS& settings, const Field& field) {
  std::memcpy(reinterpret_cast<BYTE*>(&settings) + field.offset, &field.value, sizeof field.value);
}

struct RuleCase {
  const char* name;
  std::vector<Field> writes;
  std::vector<Field> expect;
  BOOL changed;
};

// US defaults (Letter document) with the given fields written over them.
class RulesTest : public ::testing::Test {
 protected:
  RulesTest() { std::ofstream(root_.path() / "win.ini") << "[intl]\r\niMeasure=1\r\n"; }
  static DRVSETTINGS Make(const std::vector<Field>& writes) {
    DRVSETTINGS settings;
    driver_common::SetDefaultSettings(settings);
    for (const auto& write : writes) Put(settings, write);
    return settings;
  }
  // Runs a rule over each case, then once more: a rule that has brought the
  // settings into line finds nothing left to change.
  static void RunRule(BOOL (*rule)(DRVSETTINGS&), const std::vector<RuleCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      DRVSETTINGS settings = Make(c.writes);
      EXPECT_EQ(rule(settings), c.changed);
      for (const auto& e : c.expect) EXPECT_EQ(Get(settings, e.offset), e.value) << "offset " << e.offset;
      EXPECT_FALSE(rule(settings)) << "a second run";
    }
  }
  platform::testing::TempMachineRoot root_;
};

TEST_F(RulesTest, AvailabilityFollowsThePaperAndMediaTables) {
  struct AvailabilityCase {
    const char* name;
    std::vector<Field> writes;
    bool (*test)(const DRVSETTINGS&);
    bool allowed;
  };
  const std::vector<AvailabilityCase> kCases = {
      {"duplex on Letter", {}, &IsDuplexAllowed, true},
      {"no duplex on A6", {{kDocumentSize, 2}}, &IsDuplexAllowed, false},
      {"no duplex on a postcard", {{kDocumentSize, 10}}, &IsDuplexAllowed, false},
      {"no duplex on DL", {{kDocumentSize, 7}}, &IsDuplexAllowed, false},
      {"no duplex on COM10", {{kDocumentSize, 5}}, &IsDuplexAllowed, false},
      {"no duplex on Monarch", {{kDocumentSize, 15}}, &IsDuplexAllowed, false},
      {"no duplex on A4 from a cassette", {{kDocumentSize, 0}, {kPaperSource, 1}}, &IsDuplexAllowed, false},
      {"duplex on A4 from the manual tray", {{kDocumentSize, 0}, {kPaperSource, 6}}, &IsDuplexAllowed, true},
      {"no duplex on A5 with shift", {{kDocumentSize, 1}, {kShift, 1}}, &IsDuplexAllowed, false},
      {"duplex on A5", {{kDocumentSize, 1}}, &IsDuplexAllowed, true},
      {"duplex follows the paper size", {{kPaperSizeFlag, 1}, {kPaperSize, 2}}, &IsDuplexAllowed, false},
      {"paper size ignored without its flag", {{kPaperSize, 2}}, &IsDuplexAllowed, true},
      {"a cassette on Letter", {{kPaperSource, 3}}, &IsSourceAllowed, true},
      {"no cassette on Letter with duplex", {{kPaperSource, 3}, {kDuplex, 1}}, &IsSourceAllowed, false},
      {"the cabinet on Letter with duplex", {{kPaperSource, 7}, {kDuplex, 1}}, &IsSourceAllowed, false},
      {"manual tray with duplex", {{kPaperSource, 6}, {kDuplex, 1}}, &IsSourceAllowed, true},
      {"no cassette on A5", {{kDocumentSize, 1}, {kPaperSource, 1}}, &IsSourceAllowed, false},
      {"A5 cassette check passes with duplex", {{kDocumentSize, 1}, {kPaperSource, 6}, {kDuplex, 1}},
       &IsSourceAllowed, true},
      {"no cabinet on A3", {{kDocumentSize, 6}, {kPaperSource, 7}}, &IsSourceAllowed, false},
      {"roof cassette on A4", {{kDocumentSize, 0}, {kPaperSource, 8}}, &IsSourceAllowed, true},
      {"no source 9", {{kPaperSource, 9}}, &IsSourceAllowed, false},
      {"no cover source from a cassette on A5", {{kDocumentSize, 1}, {kCoverSource, 2}}, &IsCoverSourceAllowed,
       false},
      {"shift on A5", {{kDocumentSize, 1}}, &IsShiftAllowed, true},
      {"no shift on A5 with duplex", {{kDocumentSize, 1}, {kDuplex, 1}}, &IsShiftAllowed, false},
      {"no shift on A6", {{kDocumentSize, 2}}, &IsShiftAllowed, false},
      {"rotate sort on Letter", {}, &IsRotateSortAllowed, true},
      {"no rotate sort on Letter with duplex", {{kDuplex, 1}}, &IsRotateSortAllowed, false},
      {"rotate sort on A5 with duplex", {{kDocumentSize, 1}, {kDuplex, 1}}, &IsRotateSortAllowed, true},
      {"no rotate sort on Legal", {{kDocumentSize, 4}}, &IsRotateSortAllowed, false},
      {"no staple on any paper", {{kStaplePosition, 1}}, &IsStapleAllowed, false},
      {"punch kind 4 on Letter portrait", {{kPunchKind, 4}}, &IsPunchAllowed, true},
      {"punch kind 4 on Letter landscape", {{kPunchKind, 4}, {kOrientation, 2}}, &IsPunchAllowed, false},
      {"punch kind 6 on Ledger landscape", {{kDocumentSize, 11}, {kPunchKind, 6}, {kOrientation, 2}},
       &IsPunchAllowed, true},
      {"punch kind 5 on Ledger portrait", {{kDocumentSize, 11}, {kPunchKind, 5}}, &IsPunchAllowed, true},
      {"punch kind 5 on Letter landscape", {{kPunchKind, 5}, {kOrientation, 2}}, &IsPunchAllowed, true},
      {"punch kind 5 on Letter portrait", {{kPunchKind, 5}}, &IsPunchAllowed, false},
      {"two-up turns the sheet for punch 4", {{kPunchKind, 4}, {kOrientation, 2}, {kNup, 1}}, &IsPunchAllowed,
       true},
      {"punch kind 1 on Letter", {{kPunchKind, 1}}, &IsPunchAllowed, false},
      {"media 4 allows no source", {{kMediaType, 4}, {kPaperSource, 0}}, &IsSourceAllowedForMedia, false},
      {"transparency from the manual tray", {{kMediaType, 1}, {kPaperSource, 6}}, &IsSourceAllowedForMedia, true},
      {"transparency from a cassette", {{kMediaType, 1}, {kPaperSource, 2}}, &IsSourceAllowedForMedia, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(Make(c.writes)), c.allowed);
  }
}

TEST_F(RulesTest, StapleColumnTurnsWithTheSheet) {
  struct ColumnCase {
    LONG position;
    LONG orientation;
    LONG nup;
    int column;
  };
  static constexpr ColumnCase kCases[] = {
      {4, 2, 0, 12}, {4, 1, 0, 13}, {5, 1, 0, 13}, {3, 1, 0, 12}, {3, 2, 0, 13},
      {4, 1, 1, 12},  // two pages a sheet turn a portrait page onto a landscape sheet
      {4, 2, 5, 13}, {4, 1, 3, 13}, {1, 2, 0, 11}, {2, 1, 0, 11},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "position " << c.position << " orientation " << c.orientation << " N-up "
                                      << c.nup);
    EXPECT_EQ(StapleColumn(Make({{kOrientation, c.orientation}, {kNup, c.nup}}), c.position), c.column);
  }
}

TEST_F(RulesTest, DefaultStaplePositionAndPunchKindFollowTheBindingEdge) {
  struct DefaultCase {
    LONG edge;
    LONG current;
    LONG on;  // staple or punch on
    LONG staple;
    LONG punch;
  };
  static constexpr DefaultCase kCases[] = {
      // With the option on, the edge's suggestion stands even though no paper allows it.
      {0, 2, 1, 2, 2}, {0, 4, 1, 3, 5}, {1, 1, 1, 1, 1}, {1, 4, 1, 4, 4}, {2, 1, 1, 2, 3}, {2, 5, 1, 5, 6},
      {3, 1, 1, 1, 2}, {7, 4, 1, 1, 1},
      // Off and not allowed: staple by the edge alone; punch tries 1 or 2 and keeps its suggestion when those fail.
      {0, 4, 0, 1, 5}, {1, 4, 0, 1, 4}, {2, 4, 0, 2, 6}, {3, 4, 0, 1, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "edge " << c.edge << " current " << c.current << " on " << c.on);
    DRVSETTINGS settings = Make({{kBindingEdge, c.edge}, {kStaplePosition, c.current}, {kPunchKind, c.current},
                                 {kStaple, c.on}, {kPunch, c.on}});
    EXPECT_EQ(DefaultStaplePosition(settings), c.staple);
    EXPECT_EQ(DefaultPunchKind(settings), c.punch);
  }
  // Kind 4 on Letter portrait is allowed: with punch off it is the suggestion itself.
  EXPECT_EQ(DefaultPunchKind(Make({{kBindingEdge, 1}, {kPunchKind, 5}})), 4);
}

TEST_F(RulesTest, PaperRule) {
  RunRule(&ApplyPaperRules,
           {
               {"A4 paper on a Letter document with fit", {{kPaperSize, 0}, {kFitToPaper, 1}, {kNup, 3}},
                {{kZoom, 972}, {kPaperSizeFlag, 1}, {kNup, 3}}, TRUE},
               {"A4 paper without fit", {{kPaperSize, 0}, {kNup, 3}, {kNupBorder, 1}, {kZoom, 800}},
                {{kZoom, 1000}, {kNup, 0}, {kNupBorder, 0}, {kPaperSizeFlag, 1}}, TRUE},
               {"a source the paper lacks", {{kDocumentSize, 1}, {kPaperSource, 1}}, {{kPaperSource, 0}}, TRUE},
               {"a cassette with duplex on Letter", {{kPaperSource, 2}, {kDuplex, 1}},
                {{kPaperSource, 0}, {kDuplex, 1}}, TRUE},
               {"a cassette with duplex on A4", {{kDocumentSize, 0}, {kPaperSource, 5}, {kDuplex, 1}},
                {{kPaperSource, 0}, {kDuplex, 1}}, TRUE},
               {"cover sheet from a source the paper lacks", {{kDocumentSize, 1}, {kCoverSheet, 1}, {kCoverSource, 2}},
                {{kCoverSheet, 0}, {kCoverSource, 6}}, TRUE},
               {"duplex on A6", {{kDocumentSize, 2}, {kDuplex, 1}}, {{kDuplex, 0}}, TRUE},
               {"a code above 256 ends N-up", {{kPaperSizeFlag, 1}, {kPaperSize, 300}, {kFitToPaper, 1}, {kNup, 1}},
                {{kNup, 0}, {kOutputTray, 0}}, TRUE},
               {"output tray on a paper outside the table", {{kDocumentSize, 17}, {kOutputTray, 1}},
                {{kOutputTray, 0}}, TRUE},
               {"rotate sort on Legal", {{kDocumentSize, 4}, {kRotateSort, 1}}, {{kRotateSort, 0}}, TRUE},
               {"shift on A6", {{kDocumentSize, 2}, {kShift, 1}}, {{kShift, 0}}, TRUE},
               {"staple goes with its default position", {{kStaple, 1}, {kStaplePosition, 3}},
                {{kStaple, 0}, {kStaplePosition, 1}}, TRUE},
               {"punch goes with its default kind", {{kPunch, 1}, {kPunchKind, 1}, {kBindingEdge, 0}},
                {{kPunch, 0}, {kPunchKind, 2}}, TRUE},
               {"punch kind 4 stays on Letter", {{kPunch, 1}, {kPunchKind, 4}}, {{kPunch, 1}, {kPunchKind, 4}}, FALSE},
               {"booklet is cleared", {{kBooklet, 3}, {kPaperSizeFlag, 1}}, {{kBooklet, 0}, {kPaperSizeFlag, 0}},
                TRUE},
               {"defaults are in line", {}, {}, FALSE},
           });
}

TEST_F(RulesTest, OrientationRule) {
  RunRule(&ApplyOrientationRules,
           {
               {"booklet portrait, position 2", {{kBooklet, 1}, {kBindingPosition, 2}},
                {{kBindingPosition, 0}, {kBindingEdge, 1}}, TRUE},
               {"booklet portrait, position 3", {{kBooklet, 1}, {kBindingPosition, 3}},
                {{kBindingPosition, 1}, {kBindingEdge, 2}}, TRUE},
               {"booklet landscape, position 0", {{kBooklet, 1}, {kOrientation, 2}, {kBindingPosition, 0}},
                {{kBindingPosition, 2}, {kBindingEdge, 0}}, TRUE},
               {"booklet landscape, position 1", {{kBooklet, 1}, {kOrientation, 2}, {kBindingPosition, 1}},
                {{kBindingPosition, 3}, {kBindingEdge, 3}}, TRUE},
               {"booklet portrait, position 1 suits", {{kBooklet, 1}, {kBindingPosition, 1}, {kBindingEdge, 1}},
                {{kBindingPosition, 1}, {kBindingEdge, 1}}, FALSE},
               {"no booklet: position stays", {{kBindingPosition, 3}}, {{kBindingPosition, 3}}, FALSE},
               {"two-up order 1 in portrait", {{kNup, 1}, {kNupOrder, 1}}, {{kNupOrder, 0}}, TRUE},
               {"two-up order 2 in landscape", {{kNup, 1}, {kNupOrder, 2}, {kOrientation, 2}}, {{kNupOrder, 1}},
                TRUE},
               {"two-up order 3 is left", {{kNup, 1}, {kNupOrder, 3}}, {{kNupOrder, 3}}, FALSE},
               {"four-up order is left", {{kNup, 3}, {kNupOrder, 1}}, {{kNupOrder, 1}}, FALSE},
               {"staple goes", {{kStaple, 1}}, {{kStaple, 0}}, TRUE},
           });
}

TEST_F(RulesTest, ZoomRule) {
  RunRule(&ApplyZoomRules,
           {
               {"fit computes the zoom only", {{kFitToPaper, 1}, {kPaperSize, 0}, {kNup, 3}, {kBooklet, 1}},
                {{kZoom, 972}, {kNup, 3}, {kBooklet, 1}}, TRUE},
               {"no fit with a paper size", {{kPaperSize, 0}, {kZoom, 700}, {kNup, 3}, {kNupBorder, 1}, {kBooklet, 1}},
                {{kZoom, 1000}, {kNup, 0}, {kNupBorder, 0}, {kBooklet, 0}}, TRUE},
               {"no fit, no paper size: N-up stays", {{kZoom, 700}, {kNup, 3}}, {{kZoom, 1000}, {kNup, 3}}, TRUE},
           });
}

TEST_F(RulesTest, SourceRule) {
  RunRule(&ApplySourceRules,
           {
               {"a source the document lacks: default paper", {{kDocumentSize, 1}, {kPaperSource, 1}},
                {{kDocumentSize, 3}, {kPaperSource, 1}}, TRUE},
               {"a source the paper size lacks", {{kPaperSizeFlag, 1}, {kPaperSize, 12}, {kPaperSource, 3}},
                {{kPaperSize, 3}, {kDocumentSize, 3}, {kPaperSource, 3}}, TRUE},
               {"media without the source kind", {{kMediaType, 2}, {kPaperSource, 0}, {kRotateSort, 0}},
                {{kMediaType, 2}}, FALSE},
               {"transparency from a cassette", {{kMediaType, 1}, {kPaperSource, 1}}, {{kMediaType, 0}}, TRUE},
               {"a source other than automatic ends rotate sort", {{kPaperSource, 6}, {kRotateSort, 1}},
                {{kRotateSort, 0}}, TRUE},
           });
}

TEST_F(RulesTest, MediaRule) {
  RunRule(&ApplyMediaRules,
           {
               {"media 4 resets the source", {{kMediaType, 4}, {kPaperSource, 1}}, {{kPaperSource, 0}}, TRUE},
               {"transparency ends cover, duplex, booklet, finishing",
                {{kMediaType, 1}, {kCoverSheet, 1}, {kCoverSource, 1}, {kDuplex, 1}, {kBooklet, 1}, {kStaple, 1},
                 {kPunch, 1}, {kRotateSort, 1}, {kShift, 1}},
                {{kCoverSheet, 0}, {kCoverSource, 6}, {kDuplex, 0}, {kBooklet, 0}, {kStaple, 0}, {kPunch, 0},
                 {kRotateSort, 0}, {kShift, 1}},
                TRUE},
               {"postcard ends shift", {{kMediaType, 4}, {kShift, 1}}, {{kShift, 0}}, TRUE},
               {"with the 2-bin tray the upper bin goes", {{kMediaType, 1}, {kOptTwoBinTray, 1}, {kOutputTray, 1}},
                {{kOutputTray, 0}}, TRUE},
               {"without the 2-bin tray it stays", {{kMediaType, 1}, {kOutputTray, 1}}, {{kOutputTray, 1}}, FALSE},
               {"plain paper changes nothing", {{kDuplex, 1}, {kStaple, 1}, {kCoverSheet, 1}}, {{kStaple, 1}}, FALSE},
           });
}

TEST_F(RulesTest, CoverRuleAlwaysReportsAChange) {
  struct CoverCase {
    const char* name;
    std::vector<Field> writes;
    std::vector<Field> expect;
  };
  const std::vector<CoverCase> kCases = {
      {"on", {{kCoverSheet, 1}, {kBooklet, 1}, {kRotateSort, 1}, {kNup, 3}, {kNupBorder, 1}, {kMediaType, 2}},
       {{kBooklet, 0}, {kRotateSort, 0}, {kNup, 0}, {kNupBorder, 0}, {kMediaType, 0}, {kDocumentSize, 3}}},
      {"on from a source the paper lacks", {{kCoverSheet, 1}, {kDocumentSize, 1}, {kCoverSource, 1}},
       {{kDocumentSize, 3}}},
      {"off resets the source", {{kCoverSource, 2}}, {{kCoverSource, 6}}},
      {"off with the source already 6", {}, {{kCoverSource, 6}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DRVSETTINGS settings = Make(c.writes);
    EXPECT_TRUE(ApplyCoverRules(settings));
    for (const auto& e : c.expect) EXPECT_EQ(Get(settings, e.offset), e.value) << "offset " << e.offset;
    EXPECT_TRUE(ApplyCoverRules(settings));
  }
}

TEST_F(RulesTest, DeviceOptionRule) {
  // The defaults have no option installed; rows install what they need.
  RunRule(&ApplyDeviceOptionRules,
           {
               {"cassette 2 not installed", {{kPaperSource, 2}}, {{kPaperSource, 0}}, TRUE},
               {"cassette 2 installed", {{kPaperSource, 2}, {kOptCassette2, 1}, {kOptDuplexUnit, 1}, {kOptFinisher, 1},
                                         {kOptPunchKit, 1}},
                {{kPaperSource, 2}}, FALSE},
               {"cassette 1 needs no option", {{kPaperSource, 1}}, {{kPaperSource, 1}}, FALSE},
               {"the cabinet not installed", {{kPaperSource, 7}, {kOptCabinet, 0}}, {{kPaperSource, 0}}, TRUE},
               {"cover source from cassette 3", {{kCoverSource, 3}}, {{kCoverSource, 6}}, TRUE},
               {"cover source with cassette 3", {{kCoverSource, 3}, {kOptCassette3, 1}}, {{kCoverSource, 3}}, FALSE},
               {"no duplex unit", {{kDuplex, 1}, {kBooklet, 2}}, {{kDuplex, 0}, {kBooklet, 0}}, TRUE},
               {"a finisher ends rotate sort", {{kOptFinisher, 1}, {kRotateSort, 1}, {kShift, 1}, {kOutputTray, 1}},
                {{kRotateSort, 0}, {kShift, 1}, {kOutputTray, 1}}, TRUE},
               {"no finisher ends shift, staple and the tray",
                {{kShift, 1}, {kStaple, 1}, {kOutputTray, 1}, {kRotateSort, 1}},
                {{kShift, 0}, {kStaple, 0}, {kOutputTray, 0}, {kRotateSort, 1}}, TRUE},
               {"no finisher with the 2-bin tray keeps the tray", {{kOptTwoBinTray, 1}, {kOutputTray, 1}},
                {{kOutputTray, 1}}, FALSE},
               {"no punch kit", {{kPunch, 1}, {kPunchKind, 3}, {kBindingEdge, 2}}, {{kPunch, 0}, {kPunchKind, 3}},
                TRUE},
           });
}

TEST_F(RulesTest, FunctionRule) {
  struct FunctionCase {
    const char* name;
    std::optional<DWORD> optional_function;
    LONG job_type;
    LONG job_type_after;
    LONG success_after;
    BOOL changed;
  };
  static const FunctionCase kCases[] = {
      {"no value: select every time becomes send", std::nullopt, 4, 0, 0, TRUE},
      {"bit 0 clear: cover page becomes send", 0x2, 3, 0, 0, TRUE},
      {"bit 0 clear: user box stays", 0x0, 2, 2, 0, TRUE},
      {"bit 0 set: nothing changes", 0x1, 4, 4, 1, FALSE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    DRVSETTINGS settings = Make({{kJobType, c.job_type}, {kSuccessDialog, 1}});
    EXPECT_EQ(ApplyFunctionRules(settings, c.optional_function), c.changed);
    EXPECT_EQ(Get(settings, kJobType), c.job_type_after);
    EXPECT_EQ(Get(settings, kSuccessDialog), c.success_after);
    EXPECT_FALSE(ApplyFunctionRules(settings, c.optional_function));
  }
}

TEST_F(RulesTest, UserRule) {
  RunRule(&ApplyUserRules,
           {
               {"no user ends simple mode and secure print", {{kSimpleMode, 1}, {kSecurePrint, 1}},
                {{kSimpleMode, 0}, {kSecurePrint, 0}}, TRUE},
               {"a user keeps them", {{kUserName, 'u'}, {kSimpleMode, 1}, {kSecurePrint, 1}},
                {{kSimpleMode, 1}, {kSecurePrint, 1}}, FALSE},
           });
}

}  // namespace
}  // namespace caddow
