#include "sysdescr_reader.h"

#include <algorithm>
#include <string>

#include "driver_common/driver_config.h"
#include "driver_common/scoped_library.h"
#include "sorvald/sorvald.h"

namespace caddow {
namespace {

constexpr char16_t kSnmpLibrary[] = u"Sorvald.dll";
constexpr char16_t kSysDescrOid[] = u"1.3.6.1.2.1.1.1.0";

// The value types whose data is a zero-terminated text.
bool IsTextType(SHORT type) { return type >= SNMPVALUE_OCTETS && type <= SNMPVALUE_IPADDR; }

// A session that closes itself, and a value that releases itself, so that
// every way out of the read leaves nothing behind in the library.
class OpenSession {
 public:
  OpenSession(PFN_SNMPOpenW open, PFN_SNMPClose close, LPCWSTR address, LPCWSTR community)
      : close_(close), handle_(open(SNMP_VERSION_1, address, community)) {}
  ~OpenSession() {
    if (handle_ != nullptr) close_(handle_);
  }
  OpenSession(const OpenSession&) = delete;
  OpenSession& operator=(const OpenSession&) = delete;
  HANDLE get() const { return handle_; }

 private:
  PFN_SNMPClose close_;
  HANDLE handle_;
};

class ReceivedValue {
 public:
  explicit ReceivedValue(PFN_SNMPReleaseValue release) : release_(release) {}
  ~ReceivedValue() {
    if (filled_) release_(&value_);
  }
  ReceivedValue(const ReceivedValue&) = delete;
  ReceivedValue& operator=(const ReceivedValue&) = delete;
  // The record for the get: cleared, as the library writes only the fields
  // the value's type uses.
  SNMPVALUE* record() { return &value_; }
  void mark_filled() { filled_ = true; }
  const SNMPVALUE& value() const { return value_; }

 private:
  PFN_SNMPReleaseValue release_;
  SNMPVALUE value_{};
  bool filled_ = false;
};

}  // namespace

BOOL ReadSysDescr(HANDLE /*printer*/, LPCWSTR address, WCHAR (&text)[kSysDescrChars]) {
  if (address == nullptr) return FALSE;
  driver_common::ScopedLibrary library(kSnmpLibrary);
  auto open = library.Bind<PFN_SNMPOpenW>("SNMPOpenW");
  auto close = library.Bind<PFN_SNMPClose>("SNMPClose");
  auto get = library.Bind<PFN_SNMPGetW>("SNMPGetW");
  auto release = library.Bind<PFN_SNMPReleaseValue>("SNMPReleaseValueW");
  auto set_wait = library.Bind<PFN_SNMPSetResponseWaitTime>("SNMPSetResponseWaitTime");
  if (open == nullptr || close == nullptr || get == nullptr || release == nullptr || set_wait == nullptr) {
    return FALSE;
  }

  const std::u16string community = driver_common::GetSnmpReadCommunity();
  OpenSession session(open, close, address, community.c_str());
  if (session.get() == nullptr) return FALSE;
  // The session keeps the library's own time-outs, retries and response
  // wait: a silent device costs about a second.
  ReceivedValue received(release);
  if (!get(session.get(), kSysDescrOid, received.record())) return FALSE;
  received.mark_filled();

  const SNMPVALUE& value = received.value();
  if (!IsTextType(value.type) || value.data == nullptr) return FALSE;
  // The count is the text's length in UTF-16 units; the library adds a
  // terminator after it, so a count that fits leaves room for it here too.
  const ULONG count = value.value.count;
  if (count >= kSysDescrChars) return FALSE;
  const auto* chars = static_cast<const WCHAR*>(value.data);
  std::copy_n(chars, count, text);
  text[count] = u'\0';
  return TRUE;
}

}  // namespace caddow
