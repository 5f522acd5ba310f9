// Copies between DEVMODEs of different sizes, and the spooler's conversions.
#include "driver_common/devmode_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/last_error.h"
#include "platform/spooler/printer_driver.h"
#include "settings_test_support.h"

namespace driver_common {
namespace {

// A DEVMODE of the given sizes in a buffer of exactly dmSize + dmDriverExtra
// bytes, every byte set to `fill`, then its header written.
std::vector<BYTE> MakeRecord(WORD size, WORD extra, BYTE fill, WORD format_version = 0x401, WORD version = 0x400) {
  std::vector<BYTE> bytes(static_cast<std::size_t>(size) + extra, fill);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSpecVersion = format_version;
  dm->dmDriverVersion = version;
  dm->dmSize = size;
  dm->dmDriverExtra = extra;
  return bytes;
}

DEVMODEW* AsDevMode(std::vector<BYTE>& bytes) { return reinterpret_cast<DEVMODEW*>(bytes.data()); }

TEST(CopyDevMode, CopiesTheSmallerPartsAndKeepsTheDestinationsSizes) {
  struct CopyCase {
    WORD source_size, source_extra, dest_size, dest_extra;
    DWORD copied;
  };
  static constexpr CopyCase kCases[] = {
      {220, 4876, 188, 8, 196},     // driver record into a 3.51 one
      {188, 8, 220, 4876, 196},     // and back
      {220, 0, 220, 4876, 220},     // no private part to copy
      {220, 4876, 220, 4876, 5096},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.source_size << "+" << c.source_extra << " into " << c.dest_size << "+"
                                      << c.dest_extra);
    auto source = MakeRecord(c.source_size, c.source_extra, 0xA1, 0x401, 0x500);
    auto dest = MakeRecord(c.dest_size, c.dest_extra, 0x00, 0x320, 0x350);
    EXPECT_EQ(CopyDevMode(*AsDevMode(source), *AsDevMode(dest)), c.copied);
    const DEVMODEW& d = *AsDevMode(dest);
    EXPECT_EQ(d.dmSpecVersion, 0x401) << "the source's dmSpecVersion comes along";
    EXPECT_EQ(d.dmDriverVersion, 0x350);
    EXPECT_EQ(d.dmSize, c.dest_size);
    EXPECT_EQ(d.dmDriverExtra, c.dest_extra);
    const std::size_t standard = std::min(c.source_size, c.dest_size);
    const std::size_t extra = std::min(c.source_extra, c.dest_extra);
    for (std::size_t i = 72; i < dest.size(); ++i) {
      const bool copied = i < standard || (i >= c.dest_size && i < c.dest_size + extra);
      ASSERT_EQ(dest[i], copied ? 0xA1 : 0x00) << "byte " << i;
    }
  }
}

TEST(CopyDevMode, ARecordWithoutAHeaderCopiesNothing) {
  auto source = MakeRecord(220, 0, 0xA1);
  auto dest = MakeRecord(220, 0, 0x00);
  AsDevMode(source)->dmSize = 60;
  EXPECT_EQ(CopyDevMode(*AsDevMode(source), *AsDevMode(dest)), 0u);
  EXPECT_EQ(dest[100], 0x00);
}

TEST(CopyDevModeLimited, TakesEachSizeFromTheSmallerRecord) {
  // Reference smaller in dmSize, source smaller in dmDriverExtra.
  auto source = MakeRecord(220, 8, 0xB2, 0x401, 0x500);
  auto reference = MakeRecord(188, 4876, 0x00, 0x320, 0x350);
  std::vector<BYTE> dest(6000, 0x00);
  EXPECT_TRUE(CopyDevModeLimited(AsDevMode(source), AsDevMode(reference), reinterpret_cast<DEVMODEW*>(dest.data())));
  const auto& d = *reinterpret_cast<const DEVMODEW*>(dest.data());
  EXPECT_EQ(d.dmSize, 188);
  EXPECT_EQ(d.dmDriverExtra, 8);
  EXPECT_EQ(d.dmDriverVersion, 0x500);
  EXPECT_EQ(d.dmSpecVersion, 0x401) << "CopyDevMode then takes the source's";
  EXPECT_EQ(dest[187], 0xB2);
  EXPECT_EQ(dest[188 + 7], 0xB2);
  EXPECT_EQ(dest[188 + 8], 0x00);

  // Without a reference: the smaller total, byte for byte (sizes included).
  auto small = MakeRecord(188, 8, 0xC3);
  auto big = MakeRecord(220, 4876, 0x00);
  EXPECT_TRUE(CopyDevModeLimited(AsDevMode(big), nullptr, AsDevMode(small)));
  EXPECT_EQ(AsDevMode(small)->dmSize, 220) << "a byte copy takes the source's header";

  EXPECT_FALSE(CopyDevModeLimited(AsDevMode(source), nullptr, nullptr));
  EXPECT_FALSE(CopyDevModeLimited(nullptr, nullptr, AsDevMode(big)));
}

TEST(ConvertDevModeCopy, AnswersTheSpoolersConversionsWithTheirErrors) {
  struct ConvertCase {
    const char* name;
    DWORD mode;
    bool with_output;
    LONG size;
    BOOL result;
    DWORD error;  // 0: not set
    LONG size_after;
  };
  static constexpr ConvertCase kCases[] = {
      {"convert", CDM_CONVERT, true, 5096, TRUE, 0, 5096},
      {"convert with more room", CDM_CONVERT, true, 6000, TRUE, 0, 5096},
      {"convert too small", CDM_CONVERT, true, 5095, FALSE, ERROR_INVALID_PARAMETER, 5095},
      {"convert without output", CDM_CONVERT, false, 5096, FALSE, ERROR_INVALID_PARAMETER, 5096},
      {"3.51", CDM_CONVERT351, true, 196, TRUE, 0, 196},
      {"3.51 too small", CDM_CONVERT351, true, 195, FALSE, ERROR_INSUFFICIENT_BUFFER, 196},
      {"3.51 without output", CDM_CONVERT351, false, 500, FALSE, ERROR_INSUFFICIENT_BUFFER, 196},
      {"other mode", 0x10, true, 5096, FALSE, 0, 5096},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    test::SettingsEnvironment environment;
    auto input = test::MakeDefaultDevMode();
    input->dm.dmCopies = 7;
    std::vector<BYTE> output_bytes =
        c.mode == CDM_CONVERT351 ? std::vector<BYTE>(196, 0) : MakeRecord(220, 4876, 0x00);
    DEVMODEW* output = c.with_output ? AsDevMode(output_bytes) : nullptr;
    LONG size = c.size;
    SetLastError(0);
    EXPECT_EQ(ConvertDevModeCopy(c.mode, &input->dm, output, &size), c.result);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(size, c.size_after);
    if (c.result && c.mode == CDM_CONVERT351) {
      EXPECT_EQ(output->dmSize, 188);
      EXPECT_EQ(output->dmDriverExtra, 8);
      EXPECT_EQ(output->dmDriverVersion, 0x350);
      EXPECT_EQ(output->dmSpecVersion, 0x320);
      EXPECT_EQ(output->dmCopies, 7);
      EXPECT_EQ(test::GetLong(output_bytes.data(), 188), 0) << "the private part begins at dmSize";
      EXPECT_EQ(test::GetLong(output_bytes.data(), 192), 1) << "code A of the source's private header";
    }
    if (c.result && c.mode == CDM_CONVERT) {
      EXPECT_EQ(output->dmCopies, 7);
    }
  }
  SetLastError(0);
  EXPECT_FALSE(ConvertDevModeCopy(CDM_CONVERT, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace driver_common
