// The Vantor.ini and profile INI readers.
#include "driver_common/driver_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "driver_common/measure.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

std::u16string Plugin(const test::SettingsEnvironment& environment, std::string_view name) {
  return platform::FromPath(environment.plugin_folder() / std::string(name));
}

TEST(DriverConfig, ModuleFolderIsTheFolderOfTheBinaryHoldingTheCode) {
  // Linked statically into this test program, the code lives in the program.
  std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
  WCHAR path[MAX_PATH];
  EXPECT_TRUE(GetModuleDirPath(u"Vantor.ini", path));
  EXPECT_EQ(std::filesystem::path(platform::ToPath(path)), program.parent_path() / "Vantor.ini");
}

TEST(DriverConfig, PathsThatDoNotFitAreNotCut) {
  test::SettingsEnvironment environment;
  testing::SetModuleDirForTesting(u"/" + std::u16string(300, u'd'));
  WCHAR path[MAX_PATH];
  EXPECT_FALSE(GetModuleDirPath(u"Vantor.ini", path));
  EXPECT_EQ(std::u16string(path), u"Vantor.ini");
}

TEST(DriverConfig, ProfileIniIsNamedByMultiDeviceWithinThePluginFolder) {
  struct ProfileCase {
    LONG index;
    std::string_view file;  // expected file in the plug-in folder
  };
  static constexpr ProfileCase kCases[] = {
      {0, "Dev1.ini"}, {1, "Vantor.ini"},  // Profile2 is empty
      {2, "Vantor.ini"},                    // Profile3 names a path outside the folder
      {3, "Dev4.ini"},                      // no Count check for the INI path
      {-1, "Vantor.ini"},
      {0x7FFFFFFF, "Last.ini"},             // the largest index names Profile2147483648
  };
  test::SettingsEnvironment environment;
  environment.WriteVantorIni(
      "[MultiDevice]\r\nCount=2\r\nProfile1=Dev1.ini\r\nProfile2=\r\nProfile3=../etc/x.ini\r\nProfile4=Dev4.ini\r\n"
      "Profile2147483648=Last.ini\r\n");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(ProfileIniPath(c.index), Plugin(environment, c.file));
    WCHAR path[MAX_PATH];
    GetProfileIniPath(c.index, path);
    EXPECT_EQ(std::u16string(path), Plugin(environment, c.file));
  }
}

TEST(DriverConfig, ProfileReadersUseTheProfilesOwnIni) {
  test::SettingsEnvironment environment;
  environment.WriteVantorIni("[MultiDevice]\r\nCount=1\r\nProfile1=Dev1.ini\r\n[UI]\r\nShift=1\r\n");
  environment.WritePluginFile("Dev1.ini", "[UI]\r\nShift=5\r\nCrissCross=0\r\n[Function]\r\nProtocol=3\r\n");
  EXPECT_TRUE(GetProfileUIFlag(0, u"Shift")) << "taken as 0/1";
  EXPECT_FALSE(GetProfileUIFlag(0, u"CrissCross"));
  EXPECT_FALSE(GetProfileUIFlag(0, u"Missing"));
  EXPECT_EQ(GetProfileFunctionInt(0, u"Protocol", 7), 3);
  EXPECT_EQ(GetProfileFunctionInt(0, u"SSL", 0), 0);
  EXPECT_EQ(GetProfileFunctionInt(-1, u"Protocol", 7), 7) << "Vantor.ini has no [Function]";
  EXPECT_TRUE(GetProfileUIFlag(-1, u"Shift")) << "no profile: Vantor.ini itself";
}

TEST(DriverConfig, MultiDeviceStringsAndResources) {
  test::SettingsEnvironment environment;
  environment.WriteVantorIni(
      "[MultiDevice]\r\nCount=2\r\nDefault=2\r\nProfile1=Dev1.ini\r\nResource1=Missing.dll\r\nResource2=../x.dll\r\n"
      "Resource3=Res3.dll\r\n");
  WCHAR text[64];
  EXPECT_TRUE(GetMultiDeviceString(0, u"Profile", text, 64));
  EXPECT_EQ(std::u16string(text), u"Dev1.ini");
  EXPECT_TRUE(GetMultiDeviceString(0, u"Profile", text, 4));
  EXPECT_EQ(std::u16string(text), u"Dev") << "cut to the buffer";
  EXPECT_FALSE(GetMultiDeviceString(1, u"Profile", text, 64));
  EXPECT_EQ(text[0], u'\0');
  EXPECT_FALSE(GetMultiDeviceString(-1, u"Profile", text, 64));
  EXPECT_EQ(GetMultiDeviceCount(), 2u);
  EXPECT_EQ(GetMultiDeviceDefault(), 2u);

  EXPECT_EQ(LoadProfileResource(0), nullptr) << "the library is not there";
  EXPECT_EQ(LoadProfileResource(1), nullptr) << "a path out of the folder";
  EXPECT_EQ(LoadProfileResource(2), nullptr) << "index outside 0..Count-1";
  EXPECT_EQ(LoadProfileResource(-1), nullptr);
}

TEST(DriverConfig, VantorIniKeysAndTheirDefaults) {
  test::SettingsEnvironment environment;
  EXPECT_EQ(GetCitrixMode(), 0u);
  EXPECT_EQ(GetUIOther(), 0u);
  EXPECT_EQ(GetMultiDeviceCount(), 0u);
  EXPECT_EQ(GetMultiDeviceDefault(), 0u);
  EXPECT_EQ(GetHelpFont(), u"");
  EXPECT_EQ(GetNotBlankPaperPrinting(), 0);
  EXPECT_EQ(GetDeviceOptionDefault(u"Cassette2"), 0);

  environment.WriteVantorIni(
      "[Citrix]\r\nFCitrix=1\r\n[UI]\r\nOther=2\r\n[Help]\r\nFont=" + std::string(80, 'f') +
      "\r\n[RegEntry]\r\nNotBlankPaperPrinting=1\r\n[DeviceOption]\r\nCassette2=3\r\nDuplexUnit=0\r\n");
  EXPECT_EQ(GetCitrixMode(), 1u);
  EXPECT_EQ(GetUIOther(), 2u);
  EXPECT_EQ(GetHelpFont(), std::u16string(63, u'f'));
  EXPECT_EQ(GetNotBlankPaperPrinting(), 1);
  EXPECT_EQ(GetDeviceOptionDefault(u"Cassette2"), 1);
  EXPECT_EQ(GetDeviceOptionDefault(u"DuplexUnit"), 0);
}

TEST(DriverConfig, NotBlankPaperPrintingNeedsVantorIniInThePluginFolder) {
  test::SettingsEnvironment environment;
  // A Vantor.ini where a bare name would find it (the Windows folder) does not count.
  std::ofstream(std::filesystem::path(std::getenv("NORVANE_ROOT")) / "Vantor.ini")
      << "[RegEntry]\r\nNotBlankPaperPrinting=1\r\n";
  EXPECT_EQ(GetNotBlankPaperPrinting(), 0);
  std::filesystem::create_directory(environment.plugin_folder() / "Vantor.ini");
  EXPECT_EQ(GetNotBlankPaperPrinting(), 0) << "a folder is not the file";
}

TEST(DriverConfig, RemoteSessionModeComesFromOtherOrFromFCitrix) {
  struct RemoteCase {
    const char* ini;
    LONG per_document;
    bool applies;
  };
  static constexpr RemoteCase kCases[] = {
      {"", 1, false},
      {"[Citrix]\r\nFCitrix=1\r\n", 0, true},
      {"[Citrix]\r\nFCitrix=1\r\n[UI]\r\nOther=1\r\n", 0, false},
      {"[UI]\r\nOther=1\r\n", 1, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.ini);
    test::SettingsEnvironment environment;
    environment.WriteVantorIni(c.ini);
    EXPECT_EQ(UseRemoteSessionMode(c.per_document), c.applies);
  }
}

TEST(DriverConfig, ControlRectNeedsFourIntegers) {
  struct RectCase {
    const char* value;
    std::optional<std::array<LONG, 4>> offsets;
  };
  const RectCase kCases[] = {
      {"1,2,3,4", std::array<LONG, 4>{1, 2, 3, 4}},
      {" -5 , 0,+7,  -12", std::array<LONG, 4>{-5, 0, 7, -12}},
      {"1,2,3", std::nullopt},
      {"1,2,,4", std::nullopt},
      {"a,b,c,d", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    test::SettingsEnvironment environment;
    environment.WriteVantorIni(std::string("[UI]\r\nControlRectIDC_MODE=") + c.value + "\r\n");
    auto rect = GetControlRect(u"IDC_MODE");
    ASSERT_EQ(rect.has_value(), c.offsets.has_value());
    if (rect) {
      EXPECT_EQ(rect->x, (*c.offsets)[0]);
      EXPECT_EQ(rect->y, (*c.offsets)[1]);
      EXPECT_EQ(rect->width, (*c.offsets)[2]);
      EXPECT_EQ(rect->height, (*c.offsets)[3]);
    }
  }
}

TEST(DriverConfig, ModelListMatchesPrefixesIgnoringCase) {
  struct ModelCase {
    const char* list;
    const char16_t* model;
    BOOL match;
  };
  static constexpr ModelCase kCases[] = {
      {"NV-5000,NV-7", u"nv-7020 MFP", TRUE},
      {"NV-5000,NV-7", u"NV-5000", TRUE},
      {"NV-5000,NV-7", u"NV-500", FALSE},      // an item longer than the model
      {"NV-5000,NV-7", u"XNV-7", FALSE},
      {"NV-5000,,NV-7", u"anything", TRUE},    // an empty item matches every model
      {"NV-5000,", u"anything", TRUE},         // so does an empty last item
      {"", u"anything", FALSE},                // but an empty list matches none
      {"NV-5000", u"", FALSE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.list);
    test::SettingsEnvironment environment;
    environment.WriteVantorIni(std::string("[OptionalFunction]\r\nIsSystemVersion6=") + c.list + "\r\n");
    EXPECT_EQ(IsModelInList(c.model), c.match);
  }
}

TEST(DriverConfig, ModelListIsReadUpTo2047Characters) {
  test::SettingsEnvironment environment;
  // The list is cut after 2047 characters, in the middle of its last item:
  // what is left of it, "N", matches every model that starts with N.
  std::string list = std::string(2045, 'x') + ",NV-7";
  environment.WriteVantorIni("[OptionalFunction]\r\nIsSystemVersion6=" + list + "\r\n");
  EXPECT_TRUE(IsModelInList(u"NZ-1")) << "the cut list ends in the item \"N\"";
  EXPECT_FALSE(IsModelInList(u"ZZ-1"));
}

TEST(DriverConfig, SanitizeFileNameReplacesTheReservedCharacters) {
  struct NameCase {
    const char16_t* in;
    const char16_t* out;
  };
  static constexpr NameCase kCases[] = {
      {u"a/b\\c:d*e?f\"g<h>i|j", u"a_b_c_d_e_f_g_h_i_j"},
      {u"Fax Printer (2)", u"Fax Printer (2)"},
      {u"", u""},
  };
  for (const auto& c : kCases) {
    std::u16string text = c.in;
    SanitizeFileName(text.data());
    EXPECT_EQ(text, c.out);
  }
  SanitizeFileName(nullptr);
}

TEST(DriverConfig, FreeMemHandleFreesAndClears) {
  HGLOBAL handle = GlobalAlloc(GPTR, 64);
  ASSERT_NE(handle, nullptr);
  HGLOBAL copy = handle;
  FreeMemHandle(&handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(GlobalSize(copy), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "the block is gone";
  FreeMemHandle(&handle);
  FreeMemHandle(nullptr);
}

TEST(Measure, FollowsIMeasureWithUSAsTheDefault) {
  struct MeasureCase {
    const char* win_ini;
    BOOL us;
  };
  static constexpr MeasureCase kCases[] = {
      {"[intl]\r\niMeasure=0\r\n", FALSE},
      {"[intl]\r\niMeasure=1\r\n", TRUE},
      {"[intl]\r\niMeasure=2\r\n", FALSE},
      {"[intl]\r\n", TRUE},
      {"", TRUE},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.win_ini);
    platform::testing::TempMachineRoot root;
    std::ofstream(root.path() / "win.ini") << c.win_ini;
    EXPECT_EQ(IsUSMeasure(), c.us);
  }
}

}  // namespace
}  // namespace driver_common
