// The answers to the device-capability queries.
#include "driver_common/device_capabilities.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/spooler/printer_driver.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

TEST(DeviceCapabilities, AnswersEveryScalarQuery) {
  struct ScalarCase {
    WORD capability;
    DWORD answer;
  };
  static constexpr ScalarCase kCases[] = {
      {DC_FIELDS, 0x13703},          {DC_MINEXTENT, (1480u << 16) | 1000u}, {DC_MAXEXTENT, (4200u << 16) | 2970u},
      {DC_BINS, 0},                  {DC_DUPLEX, 0},                        {DC_BINNAMES, 0},
      {DC_FILEDEPENDENCIES, 0},      {DC_STAPLE, 0},                        {DC_COLORDEVICE, 0},
      {DC_SIZE, 220},                {DC_EXTRA, 4876},                      {DC_VERSION, 0x401},
      {DC_DRIVER, 0x500},            {DC_TRUETYPE, 1},                      {DC_COPIES, 1},
      {DC_EMF_COMPLIANT, 1},         {DC_COLLATE, 1},                       {DC_PRINTRATEUNIT, 1},
      {DC_ORIENTATION, 90},          {DC_PAPERS, 16},                       {DC_PAPERSIZE, 16},
      {DC_PAPERNAMES, 16},           {DC_ENUMRESOLUTIONS, 3},               {DC_MEDIAREADY, 1},
      {DC_NUP, 0xFFFFFFFFu},         {DC_MANUFACTURER, 0xFFFFFFFFu},        {0, 0xFFFFFFFFu},
  };
  test::SettingsEnvironment environment;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.capability);
    EXPECT_EQ(AnswerDeviceCapability(c.capability, nullptr, nullptr), c.answer);
  }
}

TEST(DeviceCapabilities, ListsAreWrittenOnlyIntoAGivenBufferAndNoFurther) {
  test::SettingsEnvironment environment;
  static constexpr WORD kLists[] = {DC_PAPERS, DC_PAPERSIZE, DC_ENUMRESOLUTIONS, DC_PAPERNAMES, DC_MEDIAREADY};
  for (WORD capability : kLists) {
    SCOPED_TRACE(capability);
    const std::size_t bytes = CapabilityOutputBytes(capability);
    ASSERT_GT(bytes, 0u);
    std::vector<BYTE> buffer(bytes + 64, 0xCD);
    AnswerDeviceCapability(capability, buffer.data(), nullptr);
    for (std::size_t i = bytes; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xCD) << "byte " << i << " past the list";
  }
  // No buffer: the count alone, nothing to write into.
  EXPECT_EQ(AnswerDeviceCapability(DC_PAPERS, nullptr, nullptr), 16u);
}

TEST(DeviceCapabilities, ListsHoldThePaperAndResolutionTables) {
  test::SettingsEnvironment environment;
  WORD papers[16];
  ASSERT_EQ(AnswerDeviceCapability(DC_PAPERS, papers, nullptr), 16u);
  static constexpr WORD kPapers[16] = {1, 6, 5, 4, 8, 9, 11, 70, 12, 13, 60, 7, 43, 27, 20, 37};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(papers[i], kPapers[i]) << i;

  POINT sizes[16];
  ASSERT_EQ(AnswerDeviceCapability(DC_PAPERSIZE, sizes, nullptr), 16u);
  EXPECT_EQ(sizes[0].x, 2159);
  EXPECT_EQ(sizes[0].y, 2794);
  EXPECT_EQ(sizes[6].x, 1480) << "A5 by its portrait entry";
  EXPECT_EQ(sizes[15].y, 1905);

  LONG pairs[6];
  ASSERT_EQ(AnswerDeviceCapability(DC_ENUMRESOLUTIONS, pairs, nullptr), 3u);
  static constexpr LONG kPairs[6] = {200, 200, 400, 400, 600, 600};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pairs[i], kPairs[i]) << i;
}

LPCWSTR NameIds(UINT id) {
  static std::u16string text;
  text = id == 15003 ? std::u16string(70, u'L') : u"name " + platform::Utf8ToUtf16(std::to_string(id));
  return text.c_str();
}

TEST(DeviceCapabilities, PaperNamesComeFromTheirNameIdsCutToTheSlot) {
  test::SettingsEnvironment environment;
  SetDriverTextLookup(&NameIds);
  std::vector<WCHAR> slots(16 * 64, u'#');
  ASSERT_EQ(AnswerDeviceCapability(DC_PAPERNAMES, slots.data(), nullptr), 16u);
  EXPECT_EQ(std::u16string(slots.data()), u"name 15001");
  EXPECT_EQ(std::u16string(slots.data() + 12 * 64), u"name 15013");
  EXPECT_EQ(std::u16string(slots.data() + 13 * 64), u"name 15015") << "row 13 is DL: id 15015";
  EXPECT_EQ(std::u16string(slots.data() + 2 * 64), std::u16string(63, u'L'));
}

TEST(DeviceCapabilities, MediaReadyNamesTheDefaultPaper) {
  struct MediaCase {
    int measure;
    std::u16string_view name;
  };
  static constexpr MediaCase kCases[] = {{1, u"name 15001"}, {0, u"name 15006"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.measure);
    test::SettingsEnvironment environment(c.measure);
    SetDriverTextLookup(&NameIds);
    std::vector<WCHAR> slot(64, u'#');
    ASSERT_EQ(AnswerDeviceCapability(DC_MEDIAREADY, slot.data(), nullptr), 1u);
    EXPECT_EQ(std::u16string(slot.data()), c.name);
  }
}

TEST(DeviceCapabilities, UsesTheGivenDevModeAndRefusesAnUndersizedOne) {
  test::SettingsEnvironment environment;
  auto devmode = test::MakeDefaultDevMode();
  EXPECT_EQ(AnswerDeviceCapability(DC_FIELDS, nullptr, &devmode->dm), 0x11703u);
  devmode->dm.dmDriverExtra = 4875;
  EXPECT_EQ(AnswerDeviceCapability(DC_SIZE, nullptr, &devmode->dm), 0xFFFFFFFFu);
  devmode->dm.dmDriverExtra = 4876;
  devmode->dm.dmSize = 200;
  EXPECT_EQ(AnswerDeviceCapability(DC_PAPERS, nullptr, &devmode->dm), 0xFFFFFFFFu);
}

TEST(DeviceCapabilities, TheQuerysOwnDevModeCarriesTheFinishingBlock) {
  test::SettingsEnvironment us(1);
  LoadPaperNames();
  DRVDEVMODE devmode;
  BuildCapabilityDevMode(devmode);
  EXPECT_EQ(devmode.dm.dmFields, 0x13703u);
  EXPECT_EQ(test::GetLong(&devmode, 524), 1) << "staple position";
  EXPECT_EQ(test::GetLong(&devmode, 528), 1) << "staple flag by US measure";
  EXPECT_EQ(test::GetLong(&devmode, 556), 1) << "punch kind";
  EXPECT_EQ(test::GetLong(&devmode, 560), 1) << "punch flag by US measure";
}

}  // namespace
}  // namespace driver_common
