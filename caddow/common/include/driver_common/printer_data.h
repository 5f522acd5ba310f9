// The queue's printer data as both plug-ins read it: binary values kept with
// a size companion, the settings record, and the values that become paths.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "caddow/settings_records.h"
#include "platform/base/types.h"

namespace driver_common {

// The binary values kept in pairs: a REG_DWORD byte count named after the
// value with "Size" appended (TrayFormTable's is "TrayFormSize"), then the
// REG_BINARY value.
enum class BlobKind : int {
  kTTFontSubTable = 0,
  kTrayFormTable = 1,
  kPrinterData = 2,
  kPrinterDB = 3,
  kPrinterDbgData = 4,
  kCustomPaperData = 5,
  kDitherBase = 6,
  kDitherContrast = 7,
  kCountryCode = 8,
  kUserInfoData = 9,
};
struct BlobNames {
  const char16_t* size_value;
  const char16_t* data_value;
};
// The names of `kind`; null names for a kind outside the table.
BlobNames BlobValueNames(int kind);

// The settings record of the queue (PrinterDataSize, then PrinterData): a
// zero-filled GlobalAlloc block of PrinterDataSize bytes that the caller
// frees, or null when the size value is missing, 0 or not the record's size,
// or either read fails.
DRVSETTINGS* GetPrinterDataFromRegistry(HANDLE printer);

// The queue's settings with the user block filled from the authentication
// library (never from the stored record), or null. GlobalAlloc'd.
DRVSETTINGS* GetPrinterSettings(LPCWSTR printer_name, HANDLE printer);

// The per-user settings file name of the queue (`Settings`), accepted only
// in the form the driver writes: lower-case hexadecimal digits and ".PKA".
std::optional<std::u16string> ReadSettingsFileName(HANDLE printer);
bool IsSettingsFileName(std::u16string_view name);

// PrinterGUID in the 38-character registry form, or nullopt.
std::optional<std::u16string> ReadPrinterGuidText(HANDLE printer);
bool IsGuidText(std::u16string_view text);

// A printer-data value of any type, whole; nullopt when it is missing.
struct PrinterDataValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};
std::optional<PrinterDataValue> ReadPrinterDataValue(HANDLE printer, LPCWSTR name);

}  // namespace driver_common
