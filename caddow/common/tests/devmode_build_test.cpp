// Settings to DEVMODE and back.
#include "driver_common/devmode_build.h"

#include <gtest/gtest.h>

#include <memory>

#include "driver_common/devmode_private.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

// A settings record whose every private field holds a value of its own
// (its settings offset), with a header in range.
DRVSETTINGS PatternedSettings() {
  DRVSETTINGS settings{};
  for (std::size_t offset = 40; offset < 872; offset += 4) test::PutLong(&settings, offset, static_cast<LONG>(offset));
  settings.PaperIndex = 4;       // A3
  settings.SourceIndex = 6;      // manual tray
  settings.Landscape = 1;
  settings.Copies = 12;
  settings.Collate = 1;
  settings.ResolutionIndex = 2;  // 600 dpi
  settings.CodeAIndex = 2;
  settings.CodeBIndex = 1;
  settings.PrivateFlag = 1;
  return settings;
}

TEST(DevModeFromSettings, CarriesEveryBlockButFinishingAndBackAgain) {
  test::SettingsEnvironment environment;
  LoadPaperNames();
  const DRVSETTINGS original = PatternedSettings();
  DRVDEVMODE devmode;
  std::memset(&devmode, 0xEE, sizeof devmode);
  DevModeFromSettings(devmode, &original);

  // The blocks sit at settings offset + 208; the finishing block and the
  // reserved tail are zero.
  for (std::size_t offset = 40; offset < 872; offset += 4) {
    LONG expected = static_cast<LONG>(offset);
    if (offset >= 312 && offset < 376) expected = 0;
    if (offset == 128) expected = 48;  // second paper code = document size
    if (offset == 132) expected = 76;  // second orientation = orientation
    EXPECT_EQ(test::GetLong(&devmode, offset + 208), expected) << "settings offset " << offset;
  }
  for (std::size_t offset = 1080; offset < sizeof devmode; ++offset) {
    ASSERT_EQ(reinterpret_cast<const BYTE*>(&devmode)[offset], 0) << offset;
  }
  EXPECT_EQ(devmode.dm.dmPaperSize, 8);
  EXPECT_EQ(devmode.dm.dmDefaultSource, 4);
  EXPECT_EQ(devmode.dm.dmOrientation, 2);
  EXPECT_EQ(devmode.dm.dmCopies, 12);
  EXPECT_EQ(devmode.dm.dmCollate, 1);
  EXPECT_EQ(devmode.dm.dmPrintQuality, 600);
  EXPECT_EQ(devmode.CodeA, 0);
  EXPECT_EQ(devmode.CodeB, 1);
  EXPECT_EQ(devmode.PrivateFlag, 1);

  DRVSETTINGS back{};
  ASSERT_TRUE(SettingsFromDevMode(devmode, back));
  for (std::size_t offset = 0; offset < 872; offset += 4) {
    LONG expected = test::GetLong(&original, offset);
    if (offset >= 312 && offset < 376) expected = 0;  // finishing block: not carried
    if (offset == 128) expected = 48;
    if (offset == 132) expected = 76;
    if (offset == 108) expected = 0;  // skip-blank pages: refreshed from Vantor.ini (absent)
    EXPECT_EQ(test::GetLong(&back, offset), expected) << "settings offset " << offset;
  }
  EXPECT_EQ(devmode.Blocks.SkipBlankPages, 0) << "the DEVMODE's field is refreshed first";
}

// The second paper code and orientation are kept equal to the document size
// and orientation in the settings themselves, not only in the DEVMODE built
// from them; settings held read-only build the same DEVMODE unchanged.
TEST(DevModeFromSettings, KeepsTheSecondPaperAndOrientationInTheSettings) {
  test::SettingsEnvironment environment;
  LoadPaperNames();
  DRVSETTINGS settings = PatternedSettings();
  DRVSETTINGS untouched = settings;
  auto written = std::make_unique<DRVDEVMODE>();
  DevModeFromSettings(*written, &settings);
  EXPECT_EQ(test::GetLong(&settings, 128), 48) << "second paper code = document size";
  EXPECT_EQ(test::GetLong(&settings, 132), 76) << "second orientation = orientation";
  for (std::size_t offset = 0; offset < sizeof settings; offset += 4) {
    if (offset == 128 || offset == 132) continue;
    ASSERT_EQ(test::GetLong(&settings, offset), test::GetLong(&untouched, offset)) << "settings offset " << offset;
  }

  const DRVSETTINGS& read_only = untouched;
  auto from_read_only = std::make_unique<DRVDEVMODE>();
  DevModeFromSettings(*from_read_only, &read_only);
  EXPECT_EQ(test::GetLong(&untouched, 128), 128) << "read-only settings stay as they are";
  EXPECT_EQ(std::memcmp(written.get(), from_read_only.get(), sizeof(DRVDEVMODE)), 0);
}

TEST(DevModeFromSettings, ClampsTheHeaderIndexesIntoTheStandardPart) {
  struct HeaderCase {
    const char* name;
    std::size_t offset;
    LONG value;
    std::size_t dm_offset;
    LONG dm_value;
  };
  static constexpr HeaderCase kCases[] = {
      {"source 8 has no bin", 4, 8, 88, 15},      {"source 20 is capped", 4, 20, 88, 15},
      {"copies 0", 12, 0, 86, 1},                  {"copies 150", 12, 150, 86, 99},
      {"resolution index 3", 20, 3, 90, 200},      {"resolution index 1", 20, 1, 90, 400},
      {"code A index 3", 24, 3, 224, 1},           {"code A index 0", 24, 0, 224, 2},
      {"code B index 2 gives 0", 28, 2, 228, 0},   {"code B index 4 gives 0", 28, 4, 228, 0},
      {"landscape 2 is portrait", 8, 2, 76, 1},    {"collate 2 is off", 16, 2, 232, 0},
      {"paper row 16", 0, 16, 78, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    LoadPaperNames();
    DRVSETTINGS settings;
    SetDefaultSettings(settings);
    test::PutLong(&settings, c.offset, c.value);
    DRVDEVMODE devmode;
    DevModeFromSettings(devmode, &settings);
    const LONG actual =
        c.dm_offset < 220 ? test::GetShort(&devmode, c.dm_offset) : test::GetLong(&devmode, c.dm_offset);
    EXPECT_EQ(actual, c.dm_value);
  }
}

LPCWSTR LongNames(UINT id) {
  static std::u16string text;
  text = id == 2006 ? u"A3 paper with a name longer than the thirty-two characters of dmFormName" : u"other";
  return text.c_str();
}

TEST(DevModeFromSettings, TakesThePaperRowOnlyOnceThePaperNamesAreLoaded) {
  test::SettingsEnvironment environment;
  SetDriverTextLookup(&LongNames);
  DRVSETTINGS settings;
  SetDefaultSettings(settings);
  settings.PaperIndex = 4;  // A3
  DRVDEVMODE devmode;
  DevModeFromSettings(devmode, &settings);
  EXPECT_EQ(devmode.dm.dmPaperSize, 1) << "the default row while the names are not loaded";
  EXPECT_EQ(devmode.dm.dmFormName[0], u'\0');

  LoadPaperNames();
  DevModeFromSettings(devmode, &settings);
  EXPECT_EQ(devmode.dm.dmPaperSize, 8);
  EXPECT_EQ(std::u16string(devmode.dm.dmFormName), u"A3 paper with a name longer tha");
  EXPECT_EQ(std::u16string_view(devmode.dm.dmFormName).size(), 31u) << "cut to the field with its terminator";
}

TEST(DevModeFromSettings, WithoutSettingsWritesTheDefaultsAndZeroBlocks) {
  test::SettingsEnvironment metric(0);
  DRVDEVMODE devmode;
  std::memset(&devmode, 0x77, sizeof devmode);
  DevModeFromSettings(devmode, nullptr);
  EXPECT_EQ(devmode.dm.dmPaperSize, 9);
  EXPECT_EQ(devmode.dm.dmCopies, 1);
  EXPECT_EQ(devmode.dm.dmDefaultSource, 7);
  EXPECT_EQ(devmode.CodeA, 1);
  EXPECT_EQ(devmode.PrivateSize, 4876);
  for (std::size_t offset = 248; offset < sizeof devmode; ++offset) {
    ASSERT_EQ(reinterpret_cast<const BYTE*>(&devmode)[offset], 0) << offset;
  }
}

TEST(SettingsFromDevMode, IgnoresAPrivatePartWithoutTheDriversLayoutOrMarker) {
  struct LayoutCase {
    const char* name;
    WORD dm_size;
    WORD dm_driver_extra;
    LONG marker;
    bool blocks_read;
  };
  static constexpr LayoutCase kCases[] = {
      {"driver layout", 220, 4876, 4876, true},
      {"no marker", 220, 4876, 0, false},
      {"private part too small", 220, 4000, 4876, false},
      {"larger standard part", 224, 4876, 4876, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    auto devmode = test::MakeDefaultDevMode();
    devmode->dm.dmSize = c.dm_size;
    devmode->dm.dmDriverExtra = c.dm_driver_extra;
    devmode->PrivateSize = c.marker;
    devmode->Blocks.Zoom = 2500;
    devmode->dm.dmCopies = 3;
    DRVSETTINGS settings;
    SetDefaultSettings(settings);
    EXPECT_TRUE(SettingsFromDevMode(*devmode, settings));
    EXPECT_EQ(settings.Copies, 3) << "the standard part is read either way";
    EXPECT_EQ(settings.Blocks.Zoom, c.blocks_read ? 2500 : 1000);
  }
}

TEST(SettingsFromDevMode, ReadsNothingOfABareStandardPart) {
  // A DEVMODEW without private bytes, in a buffer of exactly its size.
  test::SettingsEnvironment environment;
  auto buffer = std::make_unique<BYTE[]>(sizeof(DEVMODEW));
  std::memset(buffer.get(), 0, sizeof(DEVMODEW));
  auto* dm = reinterpret_cast<DEVMODEW*>(buffer.get());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmPaperSize = 8;
  dm->dmCollate = 1;
  DRVSETTINGS settings;
  SetDefaultSettings(settings);
  EXPECT_TRUE(SettingsFromDevMode(*reinterpret_cast<DRVDEVMODE*>(dm), settings));
  EXPECT_EQ(settings.PaperIndex, 4);
  EXPECT_EQ(settings.Collate, 1);
  EXPECT_EQ(AsDriverDevMode(dm), nullptr);
  dm->dmSize = 188;
  EXPECT_FALSE(SettingsFromDevMode(*reinterpret_cast<DRVDEVMODE*>(dm), settings));
}

LPCWSTR NumberedNames(UINT id) {
  static std::u16string text;
  text = id == 2005 ? std::u16string(100, u'n') : u"paper " + platform::Utf8ToUtf16(std::to_string(id));
  return text.c_str();
}

TEST(PaperNames, LoadOncePerProcessCutToTheirSlot) {
  test::SettingsEnvironment environment;
  SetDriverTextLookup(&NumberedNames);
  EXPECT_FALSE(PaperNamesLoaded());
  EXPECT_EQ(LoadPaperNames(), 16u);
  EXPECT_TRUE(PaperNamesLoaded());
  EXPECT_EQ(std::u16string(GetPaperNames().Name[0]), u"paper 2003");   // Letter: own code 3
  EXPECT_EQ(std::u16string(GetPaperNames().Name[15]), u"paper 2015");  // Monarch
  EXPECT_EQ(std::u16string(GetPaperNames().Name[14]), std::u16string(79, u'n'));  // COM10, own code 5
  EXPECT_EQ(std::memcmp(&GetPaperNames(), &GetPrinterDbPaperNames(), sizeof(PAPERNAMES)), 0);

  SetDriverTextLookup(nullptr);
  EXPECT_EQ(LoadPaperNames(), 16u);
  EXPECT_EQ(std::u16string(GetPaperNames().Name[0]), u"paper 2003") << "a second load changes nothing";
}

TEST(PaperNames, WithoutALookupLoadEmpty) {
  test::SettingsEnvironment environment;
  EXPECT_EQ(LoadPaperNames(), 16u);
  EXPECT_TRUE(PaperNamesLoaded());
  const PAPERNAMES empty{};
  EXPECT_EQ(std::memcmp(&GetPrinterDbPaperNames(), &empty, sizeof empty), 0);
}

}  // namespace
}  // namespace driver_common
