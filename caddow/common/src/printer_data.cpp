#include "driver_common/printer_data.h"

#include <cstring>

#include "driver_common/auth_bridges.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace driver_common {
namespace {

constexpr BlobNames kBlobNames[] = {
    {u"TTFontSubTableSize", u"TTFontSubTable"},
    {u"TrayFormSize", u"TrayFormTable"},
    {u"PrinterDataSize", u"PrinterData"},
    {u"PrinterDBSize", u"PrinterDB"},
    {u"PrinterDbgDataSize", u"PrinterDbgData"},
    {u"CustomPaperDataSize", u"CustomPaperData"},
    {u"DitherBaseSize", u"DitherBase"},
    {u"DitherContrastSize", u"DitherContrast"},
    {u"CountryCodeSize", u"CountryCode"},
    {u"UserInfoDataSize", u"UserInfoData"},
};

constexpr std::size_t kGuidTextLength = 38;

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// A REG_SZ value as text: up to its first terminator, or its whole length
// when it was stored without one.
std::optional<std::u16string> ReadTextValue(HANDLE printer, LPCWSTR name) {
  auto value = ReadPrinterDataValue(printer, name);
  if (!value || value->type != REG_SZ) return std::nullopt;
  // A value of no whole character is empty text (and has no bytes to copy).
  std::u16string text(value->bytes.size() / sizeof(WCHAR), u'\0');
  if (!text.empty()) std::memcpy(text.data(), value->bytes.data(), text.size() * sizeof(WCHAR));
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

}  // namespace

BlobNames BlobValueNames(int kind) {
  if (kind < 0 || kind >= static_cast<int>(std::size(kBlobNames))) return {nullptr, nullptr};
  return kBlobNames[kind];
}

std::optional<PrinterDataValue> ReadPrinterDataValue(HANDLE printer, LPCWSTR name) {
  if (printer == nullptr || name == nullptr) return std::nullopt;
  PrinterDataValue value;
  DWORD needed = 0;
  DWORD status = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &value.type, nullptr, 0, &needed);
  if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return std::nullopt;
  value.bytes.resize(needed);
  if (needed != 0) {
    status = GetPrinterDataW(printer, const_cast<LPWSTR>(name), &value.type, value.bytes.data(), needed, &needed);
    if (status != ERROR_SUCCESS) return std::nullopt;
    value.bytes.resize(needed);
  }
  return value;
}

DRVSETTINGS* GetPrinterDataFromRegistry(HANDLE printer) {
  if (printer == nullptr) return nullptr;
  BlobNames names = BlobValueNames(static_cast<int>(BlobKind::kPrinterData));
  DWORD type = 0;
  DWORD size = 0;
  DWORD needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(names.size_value), &type, reinterpret_cast<LPBYTE>(&size),
                      sizeof(size), &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof(DWORD)) {
    return nullptr;
  }
  // A record of any other size is not ours: it is refused rather than read
  // past its end or taken half.
  if (size != sizeof(DRVSETTINGS)) return nullptr;
  auto* settings = static_cast<DRVSETTINGS*>(GlobalAlloc(GPTR, size));
  if (settings == nullptr) return nullptr;
  DWORD read = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(names.data_value), &type, reinterpret_cast<LPBYTE>(settings), size,
                      &read) != ERROR_SUCCESS ||
      read != size) {
    GlobalFree(settings);
    return nullptr;
  }
  return settings;
}

DRVSETTINGS* GetPrinterSettings(LPCWSTR printer_name, HANDLE printer) {
  DRVSETTINGS* settings = GetPrinterDataFromRegistry(printer);
  if (settings == nullptr) return nullptr;
  // The stored record never decides who is logged in: the user block is
  // emptied and filled again from the authentication library.
  DRVUSERINFO& user = settings->Blocks.UserInfo;
  std::memset(&user.User, 0, sizeof(user.User));
  std::memset(user.Password, 0, sizeof(user.Password));
  GetAuthUserInfo(printer_name, &user);
  return settings;
}

bool IsSettingsFileName(std::u16string_view name) {
  constexpr std::u16string_view kExtension = u".PKA";
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) return false;
  std::u16string_view digits = name.substr(0, name.size() - kExtension.size());
  if (digits.size() > 8) return false;  // a 32-bit tick count
  for (char16_t c : digits) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

std::optional<std::u16string> ReadSettingsFileName(HANDLE printer) {
  auto name = ReadTextValue(printer, u"Settings");
  if (!name || !IsSettingsFileName(*name)) return std::nullopt;
  return name;
}

bool IsGuidText(std::u16string_view text) {
  if (text.size() != kGuidTextLength || text.front() != u'{' || text.back() != u'}') return false;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != u'-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

std::optional<std::u16string> ReadPrinterGuidText(HANDLE printer) {
  auto text = ReadTextValue(printer, u"PrinterGUID");
  if (!text || !IsGuidText(*text)) return std::nullopt;
  return text;
}

}  // namespace driver_common
