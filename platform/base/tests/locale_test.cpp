#include "platform/base/locale.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/machine_root.h"
#include "platform/base/unicode.h"
#include "temp_machine_root.h"

namespace {

// One setting read through GetLocaleInfoW's two calls: the size, then the text.
std::u16string Setting(LCID locale, LCTYPE type) {
  int size = GetLocaleInfoW(locale, type, nullptr, 0);
  EXPECT_GT(size, 0) << GetLastError();
  if (size <= 0) return u"<failed>";
  std::u16string text(static_cast<std::size_t>(size), u'#');
  EXPECT_EQ(GetLocaleInfoW(locale, type, text.data(), size), size);
  EXPECT_EQ(text.back(), u'\0');
  text.pop_back();
  return text;
}

void WriteWinIni(const platform::testing::TempMachineRoot& root, const char* content) {
  std::ofstream(root.path() / "win.ini", std::ios::binary) << content;
}

struct LocaleCase {
  const char* name;
  const char* machine_lines;  // null: no machine.ini
  const char* win_ini;        // null: no win.ini
  const char16_t* country;
  const char16_t* measure;
  LCID lcid;
};
constexpr LocaleCase kLocales[] = {
    {"defaults", nullptr, nullptr, u"81", u"1", 0x0411},
    {"United States, metric", "CountryCode=1\n", "[intl]\niMeasure=0\n", u"1", u"0", 0x0409},
    {"Germany, names in any case", "countrycode = 49\n", "[INTL]\nIMEASURE=1\n", u"49", u"1", 0x0407},
    {"Japan set, metric", "CountryCode=81\n", "[intl]\niMeasure=0\n", u"81", u"0", 0x0411},
    {"a country without an identifier", "CountryCode=999\n", nullptr, u"999", u"1", LOCALE_CUSTOM_DEFAULT},
    {"a malformed country keeps the default", "CountryCode=JP\n", nullptr, u"81", u"1", 0x0411},
    {"country 0 keeps the default", "CountryCode=0\n", nullptr, u"81", u"1", 0x0411},
    {"a measure that is neither 0 nor 1", "CountryCode=44\n", "[intl]\niMeasure=7\n", u"44", u"1", 0x0809},
    {"win.ini without the key", nullptr, "[intl]\nsCountry=Japan\n", u"81", u"1", 0x0411},
};

TEST(GetLocaleInfo, AnswersMachineIniAndWinIni) {
  for (const LocaleCase& c : kLocales) {
    SCOPED_TRACE(c.name);
    platform::testing::TempMachineRoot root;
    if (c.machine_lines) root.WriteMachineIni(c.machine_lines);
    if (c.win_ini) WriteWinIni(root, c.win_ini);

    EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
    for (LCID locale : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, c.lcid}) {
      SCOPED_TRACE(locale);
      EXPECT_EQ(Setting(locale, LOCALE_ICOUNTRY), c.country);
      EXPECT_EQ(Setting(locale, LOCALE_IMEASURE), c.measure);
    }
  }
}

TEST(GetLocaleInfo, ReadsWinIniAfreshOnEveryCall) {
  platform::testing::TempMachineRoot root;
  WriteWinIni(root, "[intl]\niMeasure=0\n");
  EXPECT_EQ(Setting(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), u"0");
  WriteWinIni(root, "[intl]\niMeasure=1\n");
  EXPECT_EQ(Setting(LOCALE_USER_DEFAULT, LOCALE_IMEASURE), u"1");
}

TEST(GetLocaleInfo, SizeProtocol) {
  platform::testing::TempMachineRoot root;
  root.WriteMachineIni("CountryCode=886\n");  // "886": three characters and the terminator
  struct SizeCase {
    int cch;
    int result;
    DWORD error;  // checked when the result is 0
  };
  constexpr SizeCase kSizes[] = {
      {0, 4, 0}, {1, 0, ERROR_INSUFFICIENT_BUFFER}, {3, 0, ERROR_INSUFFICIENT_BUFFER}, {4, 4, 0}, {16, 4, 0},
  };
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.cch);
    WCHAR buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buffer, c.cch), c.result);
    if (c.result == 0) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (c.cch >= c.result && c.result > 0) {
      EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"886\0", 4));
      EXPECT_EQ(buffer[4], u'#');
    } else {
      EXPECT_EQ(buffer[0], u'#');  // nothing written
    }
  }
}

TEST(GetLocaleInfo, RefusesWhatItDoesNotKeep) {
  platform::testing::TempMachineRoot root;  // Japan
  struct RefusalCase {
    const char* name;
    LCID locale;
    LCTYPE type;
    int cch;
    bool null_buffer;
    DWORD error;
  };
  constexpr RefusalCase kRefusals[] = {
      {"another locale", 0x0407, LOCALE_ICOUNTRY, 8, false, ERROR_INVALID_PARAMETER},
      {"the invariant locale", LOCALE_INVARIANT, LOCALE_ICOUNTRY, 8, false, ERROR_INVALID_PARAMETER},
      {"another setting", LOCALE_USER_DEFAULT, 0x00000002 /* LOCALE_SLANGUAGE */, 8, false, ERROR_INVALID_FLAGS},
      {"a negative size", LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, -1, false, ERROR_INVALID_PARAMETER},
      {"a null buffer with a size", LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, 8, true, ERROR_INVALID_PARAMETER},
  };
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    WCHAR buffer[8] = {u'#'};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfoW(c.locale, c.type, c.null_buffer ? nullptr : buffer, c.cch), 0);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(buffer[0], u'#');
  }
}

}  // namespace
