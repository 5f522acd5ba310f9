// The driver's default DEVMODE, byte for byte, in both regional settings.
#include <gtest/gtest.h>

#include <vector>

#include "driver_common/country_code.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

// The expected record, written from the record format's offsets alone.
class ExpectedImage {
 public:
  ExpectedImage() : bytes_(5096, 0) {}
  void Word(std::size_t offset, WORD value) { test::PutShort(bytes_.data(), offset, static_cast<SHORT>(value)); }
  void Long(std::size_t offset, DWORD value) { test::PutLong(bytes_.data(), offset, static_cast<LONG>(value)); }
  void Text(std::size_t offset, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) Word(offset + 2 * i, text[i]);
  }
  const std::vector<BYTE>& bytes() const { return bytes_; }

 private:
  std::vector<BYTE> bytes_;
};

struct LocaleCase {
  int measure;
  WORD dm_paper;          // Letter 1 or A4 9
  DWORD document_size;    // own code 3 or 0
  DWORD margin_unit;      // 1 inch units, 0 metric
  std::u16string_view form_name;
};

LPCWSTR PaperNameLookup(UINT id) {
  switch (id) {
    case 2003: return u"Letter";
    case 2000: return u"A4";
    default: return u"";
  }
}

std::optional<LONG> Japan() { return 81; }

TEST(DefaultDevMode, MatchesTheRecordFormatByteForByte) {
  static constexpr LocaleCase kCases[] = {
      {1, 1, 3, 1, u"Letter"},
      {0, 9, 0, 0, u"A4"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "iMeasure " << c.measure);
    test::SettingsEnvironment environment(c.measure);
    SetDriverTextLookup(&PaperNameLookup);
    SetCountryCodeReader(&Japan);

    ExpectedImage expected;
    expected.Text(0, u"Norvane Printer");
    expected.Word(64, 0x401);   // dmSpecVersion
    expected.Word(66, 0x400);   // dmDriverVersion
    expected.Word(68, 220);     // dmSize
    expected.Word(70, 4876);    // dmDriverExtra
    expected.Long(72, 0x11703); // dmFields
    expected.Word(76, 1);       // portrait
    expected.Word(78, c.dm_paper);
    expected.Word(84, 100);     // dmScale
    expected.Word(86, 1);       // dmCopies
    expected.Word(88, 7);       // automatic source
    expected.Word(90, 200);     // dmPrintQuality
    expected.Word(92, 1);       // dmColor
    expected.Word(94, 1);       // dmDuplex
    expected.Word(96, 200);     // dmYResolution
    expected.Word(98, 1);       // dmTTOption
    expected.Text(102, c.form_name);
    expected.Word(166, 200);    // dmLogPixels
    expected.Long(188, 1);      // dmICMMethod
    expected.Long(224, 1);      // code A of index 1
    expected.Long(240, 81);     // country code
    expected.Long(244, 4876);   // size marker
    expected.Long(248, 1);      // copies
    expected.Long(256, c.document_size);
    expected.Long(284, 1);      // orientation
    expected.Long(300, 0xFFFFFFFFu);  // paper size -1
    expected.Long(308, 1000);   // zoom
    expected.Long(332, 6);      // cover-sheet source
    expected.Long(336, c.document_size);  // second paper code follows the document size
    expected.Long(340, 1);      // second orientation follows the orientation
    expected.Long(392, 1);      // binding edge
    expected.Long(396, c.margin_unit);
    expected.Long(504, 16);     // option value
    expected.Long(1076, 80);    // HTTP port
    // The finishing block (520..583) travels only in the capability DEVMODE: all zero here.

    auto devmode = test::MakeDefaultDevMode();
    const auto* actual = reinterpret_cast<const BYTE*>(devmode.get());
    for (std::size_t offset = 0; offset < expected.bytes().size(); ++offset) {
      EXPECT_EQ(actual[offset], expected.bytes()[offset]) << "byte " << offset;
    }
  }
}

TEST(DefaultDevMode, CountryCodeIsMinusOneUntilReadAndKeepsTheLastGoodValue) {
  test::SettingsEnvironment environment;
  EXPECT_EQ(test::MakeDefaultDevMode()->CountryCode, -1);

  static std::optional<LONG> next;
  SetCountryCodeReader([]() { return next; });
  next = 49;
  EXPECT_EQ(test::MakeDefaultDevMode()->CountryCode, 49);
  next = std::nullopt;
  EXPECT_EQ(test::MakeDefaultDevMode()->CountryCode, 49) << "a failed read keeps the last good value";
}

TEST(DefaultSettings, GroupsResetOnlyTheirOwnFields) {
  test::SettingsEnvironment metric(0);
  DRVSETTINGS settings;
  std::memset(&settings, 0x5A, sizeof settings);
  SetDefaultLayoutGroup(settings);
  const LONG untouched = 0x5A5A5A5A;
  // Layout fields are set ...
  EXPECT_EQ(test::GetLong(&settings, 0), 5);    // A4 row
  EXPECT_EQ(test::GetLong(&settings, 48), 0);   // A4 document
  EXPECT_EQ(test::GetLong(&settings, 92), -1);
  EXPECT_EQ(test::GetLong(&settings, 100), 1000);
  EXPECT_EQ(test::GetLong(&settings, 124), 6);
  // ... the other groups are not.
  EXPECT_EQ(test::GetLong(&settings, 136), untouched);  // N-up
  EXPECT_EQ(test::GetLong(&settings, 44), untouched);   // sort (finishing)
  EXPECT_EQ(test::GetLong(&settings, 24), untouched);   // code A index

  SetDefaultNupBindingGroup(settings);
  for (std::size_t offset = 136; offset < 216; offset += 4) {
    const LONG expected = offset == 184 ? 1 : 0;  // binding edge 1, metric margin unit 0
    EXPECT_EQ(test::GetLong(&settings, offset), expected) << "offset " << offset;
  }
  EXPECT_EQ(test::GetLong(&settings, 216), untouched);

  SetDefaultFinishingGroup(settings);
  struct Field {
    std::size_t offset;
    LONG value;
  };
  static constexpr Field kFinishing[] = {{44, 0}, {16, 0}, {112, 0}, {80, 0}, {68, 0}, {312, 0},
                                         {316, 1}, {320, 0}, {344, 0}, {348, 1}, {352, 0}};
  for (const auto& field : kFinishing) EXPECT_EQ(test::GetLong(&settings, field.offset), field.value) << field.offset;
  EXPECT_EQ(test::GetLong(&settings, 328), untouched) << "the staple unit flag is not part of the group";
}

TEST(DefaultSettings, FreshRecordIsZeroOutsideItsDefaults) {
  test::SettingsEnvironment us(1);
  DRVSETTINGS settings;
  std::memset(&settings, 0x5A, sizeof settings);
  SetDefaultSettings(settings);
  struct Field {
    std::size_t offset;
    LONG value;
  };
  // Every non-zero field of a fresh US record.
  static constexpr Field kNonZero[] = {{12, 1},   {24, 1},   {40, 1},   {48, 3},   {76, 1},  {92, -1},
                                       {100, 1000}, {124, 6}, {184, 1}, {188, 1}, {296, 16}, {316, 1},
                                       {320, 1},  {348, 1},  {352, 1},  {868, 80}};
  for (std::size_t offset = 0; offset < sizeof settings; offset += 4) {
    LONG expected = 0;
    for (const auto& field : kNonZero) {
      if (field.offset == offset) expected = field.value;
    }
    EXPECT_EQ(test::GetLong(&settings, offset), expected) << "offset " << offset;
  }
}

}  // namespace
}  // namespace driver_common
