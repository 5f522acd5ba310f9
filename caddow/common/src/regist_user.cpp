// Users registered for a port by an administrator (printer data
// RegistUserInfo, written outside the driver), and the user block of the
// queue's default DEVMODE.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "driver_common/auth_bridges.h"
#include "driver_common/printer_data.h"
#include "driver_common/printer_handle.h"
#include "platform/base/record.h"
#include "platform/base/unicode.h"
#include "platform/registry.h"
#include "platform/spooler/spooler.h"

namespace driver_common {
namespace {

// Record layout: size, port name (260 WCHAR), password (64 WCHAR), USERINFO.
constexpr std::size_t kPortOffset = 4;
constexpr std::size_t kPortUnits = 260;
constexpr std::size_t kPasswordOffset = 524;
constexpr std::size_t kPasswordUnits = 64;
constexpr std::size_t kUserOffset = 652;
constexpr std::size_t kRecordMinimum = kUserOffset + sizeof(USERINFOW);
constexpr std::size_t kHeaderBytes = 16;

// A terminated text of at most `units` characters from a record field; the
// whole field when it holds no terminator.
std::u16string ReadFieldText(std::span<const std::uint8_t> record, std::size_t offset, std::size_t units) {
  std::u16string text(units, u'\0');
  std::memcpy(text.data(), record.data() + offset, units * sizeof(WCHAR));
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

}  // namespace

BOOL LookupRegistUser(LPCWSTR printer_name, USERINFOW* user, WCHAR (&password)[65]) {
  if (printer_name == nullptr || user == nullptr) return FALSE;
  ScopedPrinter printer(printer_name, 0);
  if (!printer.is_open()) return FALSE;
  auto info = ReadPrinterInfo2(printer.get());
  if (!info || info->info().pPortName == nullptr) return FALSE;
  std::u16string_view port = platform::WideView(info->info().pPortName);
  if (port.size() >= kPortUnits) return FALSE;
  auto value = ReadPrinterDataValue(printer.get(), u"RegistUserInfo");
  if (!value || value->type != REG_BINARY) return FALSE;

  platform::ByteReader header(value->bytes);
  header.U32();
  std::uint32_t first = header.U32();
  std::uint32_t record_bytes = header.U32();
  std::uint32_t count = header.U32();
  if (!header.ok() || first < kHeaderBytes || first > value->bytes.size()) return FALSE;
  // The records lie inside the value, however large their header says they are.
  std::size_t end = std::min<std::size_t>(value->bytes.size(), std::size_t{first} + record_bytes);
  std::size_t position = first;
  while (count > 0 && position < end) {
    if (end - position < kRecordMinimum) return FALSE;
    std::span<const std::uint8_t> record(value->bytes.data() + position, end - position);
    std::uint32_t size = platform::ByteReader(record).U32();
    if (ReadFieldText(record, kPortOffset, kPortUnits) == port) {
      std::memcpy(user, record.data() + kUserOffset, sizeof(USERINFOW));
      user->DisplayName[std::size(user->DisplayName) - 1] = u'\0';
      user->UserName[std::size(user->UserName) - 1] = u'\0';
      user->UserGroup[std::size(user->UserGroup) - 1] = u'\0';
      std::u16string text = ReadFieldText(record, kPasswordOffset, kPasswordUnits);
      std::fill(std::begin(password), std::end(password), u'\0');
      std::copy(text.begin(), text.end(), password);
      return TRUE;
    }
    // A record that does not move on ends the walk once it has been looked
    // at, as does one that reaches past the records.
    if (size == 0 || size > end - position) return FALSE;
    position += size;
    --count;
  }
  return FALSE;
}

void WriteUserToDefaultDevMode(HANDLE printer, const DRVUSERINFO& user) {
  auto info = ReadPrinterInfo2(printer);
  if (!info) return;
  DEVMODEW* dm = info->info().pDevMode;
  if (dm == nullptr || dm->dmSize != sizeof(DEVMODEW) || dm->dmDriverExtra < kDriverExtraSize) return;
  auto* devmode = reinterpret_cast<DRVDEVMODE*>(dm);
  devmode->Blocks.UserInfo = user;
  SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info->info()), 0);
}

}  // namespace driver_common
