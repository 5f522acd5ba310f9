// libFuzzer target: the plug-ins' readers of the queue's printer data, over
// values the fuzzer stores through the spooler (SetPrinterDataW) in a queue
// of its own: any type, any size, texts without a terminator. The input is
// a run of entries
//
//   u8 name (an index into kNames)   u8 type (bits 0-2 an index into kTypes;
//   bit 7: the bytes are repeated to the length)   u16 length   bytes
//
// and every reader must take exactly what the stored shape allows: the
// settings record only whole, DWORDs only as 4-byte REG_DWORDs, texts only
// as REG_SZ within their bound and never past the value's end. Each value
// reads back through the spooler with the type and bytes it was stored with.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver_common/printer_config.h"
#include "driver_common/printer_data.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"
#include "test_queue.h"

namespace {

constexpr const char16_t* kNames[] = {u"PrinterDataSize", u"PrinterData",      u"Settings",
                                      u"PrinterGUID",     u"ProfileIndex",     u"OptionalFunction",
                                      u"ConfiguratedPort", u"DefaultSSL"};
constexpr DWORD kTypes[] = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD, REG_MULTI_SZ, REG_QWORD, 0x4E56};
constexpr char16_t kQueue[] = u"Fuzz Fax";
constexpr std::size_t kPortCapacity = 256;

std::filesystem::path g_root;
HANDLE g_printer = nullptr;

struct Stored {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};

void RemoveRoot() {
  if (g_printer != nullptr) ClosePrinter(g_printer);
  std::error_code ignored;
  std::filesystem::remove_all(g_root, ignored);
}

std::optional<DWORD> DwordOf(const std::map<int, Stored>& stored, int name) {
  auto found = stored.find(name);
  if (found == stored.end() || found->second.type != REG_DWORD || found->second.bytes.size() != sizeof(DWORD)) {
    return std::nullopt;
  }
  DWORD value = 0;
  std::memcpy(&value, found->second.bytes.data(), sizeof value);
  return value;
}

// A REG_SZ value's text as far as its first terminator, or nullopt.
std::optional<std::u16string> TextOf(const std::map<int, Stored>& stored, int name) {
  auto found = stored.find(name);
  if (found == stored.end() || found->second.type != REG_SZ) return std::nullopt;
  std::u16string text(found->second.bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(found->second.bytes[2 * i] | (found->second.bytes[2 * i + 1] << 8));
  }
  return text.substr(0, text.find(u'\0'));
}

void CheckSettingsRecord(const std::map<int, Stored>& stored) {
  DRVSETTINGS* settings = driver_common::GetPrinterDataFromRegistry(g_printer);
  auto record = stored.find(1);
  const bool whole = DwordOf(stored, 0) == sizeof(DRVSETTINGS) && record != stored.end() &&
                     record->second.bytes.size() == sizeof(DRVSETTINGS);
  if ((settings != nullptr) != whole) std::abort();
  if (settings == nullptr) return;
  if (std::memcmp(settings, record->second.bytes.data(), sizeof(DRVSETTINGS)) != 0) std::abort();
  GlobalFree(settings);
}

void CheckTexts(const std::map<int, Stored>& stored) {
  auto settings_name = driver_common::ReadSettingsFileName(g_printer);
  if (settings_name && (settings_name != TextOf(stored, 2) || !driver_common::IsSettingsFileName(*settings_name))) {
    std::abort();
  }
  auto guid = driver_common::ReadPrinterGuidText(g_printer);
  if (guid && (guid != TextOf(stored, 3) || !driver_common::IsGuidText(*guid))) std::abort();

  // The port is read into the caller's 256 characters: a heap block of
  // exactly that, so that a write past it is caught.
  auto port = std::make_unique<WCHAR[]>(kPortCapacity);
  const BOOL got = driver_common::GetConfiguredPort(g_printer, port.get());
  auto expected = TextOf(stored, 6);
  const bool fits = expected && stored.at(6).bytes.size() <= kPortCapacity * sizeof(WCHAR) &&
                    expected->size() < kPortCapacity;
  if ((got != FALSE) != fits) std::abort();
  if (got && std::u16string(port.get()) != *expected) std::abort();
}

void CheckDwords(const std::map<int, Stored>& stored) {
  const auto index = DwordOf(stored, 4);
  if (driver_common::GetProfileIndex(g_printer) != (index ? static_cast<int>(*index) : -1)) std::abort();
  DWORD optional = 0xA5A5A5A5;
  const BOOL have = driver_common::GetOptionalFunction(g_printer, &optional);
  const auto expected = DwordOf(stored, 5);
  if ((have != FALSE) != expected.has_value() || optional != expected.value_or(0xA5A5A5A5)) std::abort();
  const bool secure = DwordOf(stored, 7).value_or(1) != 0;
  if ((driver_common::IsDefaultSSL(kQueue) != FALSE) != secure) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string root = (std::filesystem::temp_directory_path() / "printer-data-fuzz-XXXXXX").string();
  if (::mkdtemp(root.data()) == nullptr) std::abort();
  g_root = root;
  ::setenv("NORVANE_ROOT", root.c_str(), 1);
  // The queue the values go to, in a machine root of the fuzzer's own.
  g_printer = driver_common::test::AddTestQueue(kQueue);
  if (g_printer == nullptr) std::abort();
  std::atexit(RemoveRoot);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each input starts from a queue without any of the values.
  for (const char16_t* name : kNames) DeletePrinterDataW(g_printer, const_cast<LPWSTR>(name));
  std::map<int, Stored> stored;
  std::size_t at = 0;
  while (at + 4 <= size) {
    const int name = data[at] % static_cast<int>(std::size(kNames));
    const bool repeat = (data[at + 1] & 0x80) != 0;
    const DWORD type = kTypes[data[at + 1] & 7];
    std::size_t length = data[at + 2] | (data[at + 3] << 8);
    at += 4;
    const std::size_t given = std::min(repeat ? std::min<std::size_t>(length, 16) : length, size - at);
    Stored value{type, std::vector<BYTE>(data + at, data + at + given)};
    at += given;
    if (repeat && given != 0) {
      for (std::size_t i = given; i < length; ++i) value.bytes.push_back(value.bytes[i % given]);
    }
    BYTE none = 0;  // an empty value still names its bytes
    if (SetPrinterDataW(g_printer, const_cast<LPWSTR>(kNames[name]), value.type,
                        value.bytes.empty() ? &none : value.bytes.data(),
                        static_cast<DWORD>(value.bytes.size())) != ERROR_SUCCESS) {
      std::abort();
    }
    stored[name] = std::move(value);
  }

  // The spooler keeps each value's type and exact bytes.
  for (const auto& [name, value] : stored) {
    auto read = driver_common::ReadPrinterDataValue(g_printer, kNames[name]);
    if (!read || read->type != value.type || read->bytes != value.bytes) std::abort();
  }
  CheckSettingsRecord(stored);
  CheckTexts(stored);
  CheckDwords(stored);
  return 0;
}
