// The device address of a queue, worked out from its port against the
// platform's spooler and its TCP/IP port monitor: the three kinds of port,
// whole-name port matching, the kind mask of the extended check, and the
// buffer rules of GetPrinterAddress in both character sets.
#include <cstring>
#include <string>

#include "host_lookup.h"
#include "pellamy_fixture.h"
#include "platform/base/last_error.h"
#include "platform/base/unicode.h"
#include "platform/spooler/spooler.h"

namespace pellamy::testing {
namespace {

class AddressTest : public PellamyTest {
 protected:
  // The address the wide export gives for `queue`; empty when it fails.
  std::u16string AddressOf(const char16_t* queue) {
    auto get_address = Export<PFN_GetPrinterAddressW>("GetPrinterAddressW");
    WCHAR buffer[128] = {};
    DWORD needed = 0;
    // The size is given in bytes (128 WCHARs give 256), the unit the size table below uses.
    if (!get_address(queue, buffer, sizeof(buffer), &needed)) return {};
    return buffer;
  }
  // Builds the extended request with the given flags and kind mask and asks the wide export; the
  // loop below passes 7 to check kinds and 5 to skip that check.
  BOOL SupportedEx(const char16_t* queue, DWORD flags, WORD kinds) {
    AUTHENTICATE_EX request{};
    request.dwFlags = flags;
    request.pPrinterName = queue;
    request.wAddressKinds = kinds;
    return Export<PFN_IsSupportedPrinterEx>("IsSupportedPrinterExW")(&request);
  }
};

// One port per row: its name, the host the monitor reports, the address expected and the only kind
// the checked query accepts.
struct PortCase {
  const char16_t* port;  // made as a standard TCP/IP port named so
  const char16_t* host;  // what the monitor answers for it
  const char16_t* address;
  WORD kind;
};
constexpr PortCase kPortCases[] = {
    {u"Device", u"192.168.1.10", u"192.168.1.10", ADDRKIND_TCPIP_PORT},
    {u"http://127.0.0.1:8080/fax", u"10.9.9.9", u"127.0.0.1", ADDRKIND_HTTP_URL},
    {u"HTTP://127.0.0.2/fax", u"10.9.9.9", u"127.0.0.2", ADDRKIND_HTTP_URL},
    {u"http://localhost:631/printers/fax", u"10.9.9.9", u"127.0.0.1", ADDRKIND_HTTP_URL},
    {u"\\\\localhost\\fax", u"10.9.9.9", u"127.0.0.1", ADDRKIND_UNC_SHARE},
    {u"\\\\127.0.0.3\\share", u"10.9.9.9", u"127.0.0.3", ADDRKIND_UNC_SHARE},
};

TEST_F(AddressTest, EachKindOfPortGivesItsAddressAndOnlyTheAcceptedKindsPass) {
  // The library is loaded before any port or queue exists, so each case's queue is added while it
  // is loaded.
  LoadPellamy();
  int number = 0;
  for (const PortCase& c : kPortCases) {
    const std::string port = platform::Utf16ToUtf8(c.port);
    SCOPED_TRACE(port);
    AddTcpPort(c.port, c.host);
    // Queues are named Fax 1 to Fax 6, one new queue per row.
    const std::u16string queue = u"Fax " + platform::Utf8ToUtf16(std::to_string(++number));
    AddQueue(queue, c.port);
    EXPECT_EQ(AddressOf(queue.c_str()), c.address);
    EXPECT_TRUE(Export<PFN_IsSupportedPrinterW>("IsSupportedPrinterW")(queue.c_str()));
    for (WORD kind : {ADDRKIND_TCPIP_PORT, ADDRKIND_HTTP_URL, ADDRKIND_UNC_SHARE}) {
      SCOPED_TRACE("accepted kind " + std::to_string(kind));
      // Only one of the three kinds equals the row's kind, so each row gets one pass and two
      // refusals.
      EXPECT_EQ(SupportedEx(queue.c_str(), 7, kind), kind == c.kind ? TRUE : FALSE);
      EXPECT_TRUE(SupportedEx(queue.c_str(), 5, kind)) << "without the check flag any kind passes";
    }
  }
}

TEST_F(AddressTest, APortMatchesByItsWholeNameNotByItsBeginning) {
  AddTcpPort(u"IP_10.0.0.1", u"10.0.0.1");
  AddTcpPort(u"IP_10.0.0.12", u"10.0.0.12");
  AddQueue(u"Twelve", u"IP_10.0.0.12");
  AddQueue(u"One", u"IP_10.0.0.1");
  // A file port whose name only begins with a TCP/IP port's name.
  AddTcpPort(u"/srv/fax", u"10.0.0.9");
  ASSERT_TRUE(platform::AddLocalPort(u"/srv/fax.out"));
  AddQueue(u"File", u"/srv/fax.out");
  // This time the library loads after the ports and queues exist, with the log on.
  LoadPellamy(kCodec | kLog);
  EXPECT_EQ(AddressOf(u"Twelve"), u"10.0.0.12");
  EXPECT_EQ(AddressOf(u"One"), u"10.0.0.1");
  // The log is emptied so that the search below sees only what the File query writes.
  std::filesystem::resize_file(LogPath(), 0);
  // A nonzero marker: the check after the call shows that the call set ERROR_SUCCESS itself.
  SetLastError(1234);
  EXPECT_FALSE(Export<PFN_IsSupportedPrinterW>("IsSupportedPrinterW")(u"File"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "no port was asked, nothing failed";
  EXPECT_EQ(LogText().find("Xcv"), std::string::npos) << LogText();
}

TEST_F(AddressTest, AQueueWithoutADeviceAddressIsNotSupported) {
  ASSERT_TRUE(platform::AddLocalPort(u"/srv/out.prn"));
  AddQueue(u"File", u"/srv/out.prn");
  LoadPellamy();
  EXPECT_FALSE(Export<PFN_IsSupportedPrinterW>("IsSupportedPrinterW")(u"File"));
  // Cleared so the error seen next comes from the call on the unknown queue.
  SetLastError(0);
  EXPECT_FALSE(Export<PFN_IsSupportedPrinterW>("IsSupportedPrinterW")(u"No Such Queue"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // AddressOf gives an empty string when the export fails.
  EXPECT_EQ(AddressOf(u"File"), u"");
}

TEST_F(AddressTest, TheAnsiFormsFindTheQueueOfADoubleByteName) {
  AddTcpPort(u"Device", u"192.168.1.10");
  AddQueue(u"\u30D5\u30A1\u30AF\u30B9", u"Device");  // ファクス
  LoadPellamy();
  const char ansi_name[] = "\x83\x74\x83\x40\x83\x4e\x83\x58";  // the same name in code page 932
  EXPECT_TRUE(Export<PFN_IsSupportedPrinterA>("IsSupportedPrinterA")(ansi_name));
  AUTHENTICATE_EX request{};
  // With the kind check on, the queue's standard TCP/IP port passes only for ADDRKIND_TCPIP_PORT.
  request.dwFlags = 7;
  request.pPrinterName = ansi_name;
  request.wAddressKinds = ADDRKIND_TCPIP_PORT;
  EXPECT_TRUE(Export<PFN_IsSupportedPrinterEx>("IsSupportedPrinterExA")(&request));
  request.wAddressKinds = ADDRKIND_HTTP_URL;
  EXPECT_FALSE(Export<PFN_IsSupportedPrinterEx>("IsSupportedPrinterExA")(&request));
}

// Sizes are in bytes; with_buffer false passes a null buffer along with the size.
struct SizeCase {
  bool ansi;
  bool with_buffer;
  DWORD size;
  BOOL result;
  DWORD needed;
  DWORD last_error;
};
// The address has 12 characters plus a terminator: 13 bytes in ANSI, 26 wide. A null buffer with
// size 0 only reports that size; with size 4 it is a parameter error reporting 0. A buffer too
// small fails but still reports 26 or 13.
constexpr SizeCase kSizeCases[] = {
    {false, false, 0, TRUE, 26, ERROR_SUCCESS},
    {false, true, 20, FALSE, 26, ERROR_INSUFFICIENT_BUFFER},
    {false, true, 26, TRUE, 26, ERROR_SUCCESS},
    {false, false, 4, FALSE, 0, AUTHERR_PARAMETER},
    {true, false, 0, TRUE, 13, ERROR_SUCCESS},
    {true, true, 12, FALSE, 13, ERROR_INSUFFICIENT_BUFFER},
    {true, true, 13, TRUE, 13, ERROR_SUCCESS},
    {true, false, 4, FALSE, 0, AUTHERR_PARAMETER},
};

TEST_F(AddressTest, TheAddressCopiesOnlyIntoABufferThatHoldsItAndTheSizeIsAlwaysTold) {
  AddTcpPort(u"Device", u"192.168.1.10");  // 12 characters
  AddQueue(u"Fax", u"Device");
  LoadPellamy();
  for (const SizeCase& c : kSizeCases) {
    SCOPED_TRACE(std::string(c.ansi ? "A" : "W") + (c.with_buffer ? " buffer " : " no buffer ") +
                 std::to_string(c.size));
    BYTE buffer[64];
    // The 0x7E fill marks bytes the call never wrote; 64 bytes cover the largest size, 26, plus
    // the byte after it.
    std::memset(buffer, 0x7E, sizeof(buffer));
    DWORD needed = 0;
    BYTE* given = c.with_buffer ? buffer : nullptr;
    const BOOL result =
        c.ansi ? Export<PFN_GetPrinterAddressA>("GetPrinterAddressA")("Fax", reinterpret_cast<LPSTR>(given), c.size,
                                                                      &needed)
               : Export<PFN_GetPrinterAddressW>("GetPrinterAddressW")(u"Fax", reinterpret_cast<LPWSTR>(given), c.size,
                                                                      &needed);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(needed, c.needed);
    EXPECT_EQ(GetLastError(), c.last_error);
    if (result && c.with_buffer) {
      if (c.ansi) {
        EXPECT_STREQ(reinterpret_cast<char*>(buffer), "192.168.1.10");
      } else {
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buffer)), u"192.168.1.10");
      }
    } else {
      // For null-buffer rows the array was never passed, so this holds by itself.
      EXPECT_EQ(buffer[0], 0x7E) << "nothing is copied";
    }
    // Index c.size is the first byte past what the caller allowed; with size 26 it is the byte
    // after the wide terminator.
    EXPECT_EQ(buffer[c.size], 0x7E) << "nothing past the size";
  }
}

// The name path with the lookup replaced: a name that does not resolve
// fails with the lookup's error, and dotted forms never reach the lookup.
std::optional<std::string> NoName(std::string_view) { return std::nullopt; }

TEST(HostLookupTest, DottedFormsStayThemselvesAndNamesGoToTheLookup) {
  // Every name now fails to resolve, so only dotted forms can give an address.
  pellamy::testing::SetNameLookupForTesting(&NoName);
  EXPECT_EQ(ResolveHostToIPv4("10.1.2.3"), "10.1.2.3");
  // In the two-part form inet_addr reads, 258 fills the low 24 bits: 258 = 1 × 256 + 2, giving
  // 10.0.1.2.
  EXPECT_EQ(ResolveHostToIPv4("10.258"), "10.0.1.2") << "the short forms inet_addr reads";
  EXPECT_EQ(ResolveHostToIPv4("printer.example"), std::nullopt);
  EXPECT_EQ(ResolveHostToIPv4(""), std::nullopt);
  pellamy::testing::SetNameLookupForTesting(nullptr);
}

}  // namespace
}  // namespace pellamy::testing
