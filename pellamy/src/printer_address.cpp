#include "printer_address.h"

#include <cstring>
#include <optional>
#include <vector>

#include "auth_log.h"
#include "host_lookup.h"
#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace pellamy {
namespace {

// What a failed host-name lookup leaves, as the sockets' name lookup does.
constexpr DWORD kHostNotFound = 11001;
// The desired access of the XCV channel.
constexpr ACCESS_MASK kXcvAccess = 0x00020000;

// Only a to z are folded, so port and monitor names match without regard to case in ASCII only;
// every other code unit must match exactly.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool EqualIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringAsciiCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// A null pointer from a spooler structure becomes empty text, so the comparisons and FirstToken
// treat a missing name as an empty one.
std::u16string_view Text(LPCWSTR text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

// PRINTER_INFO_2 by the two-call protocol; nullopt with the error.
std::optional<std::vector<BYTE>> ReadPrinterInfo2(HANDLE printer, DWORD& error) {
  DWORD needed = 0;
  // The sizing call must fail with ERROR_INSUFFICIENT_BUFFER. A success with no buffer, or any
  // other failure, ends the read.
  if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    // A failure that left no error code still reports one, ERROR_INVALID_DATA, so the caller never
    // gets nullopt together with ERROR_SUCCESS.
    error = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_INVALID_DATA;
    return std::nullopt;
  }
  // At least one whole PRINTER_INFO_2W is allocated, so the caller's copy of the fixed part stays
  // inside the buffer even if `needed` were smaller.
  std::vector<BYTE> buffer(std::max<DWORD>(needed, sizeof(PRINTER_INFO_2W)), 0);
  if (!GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
    error = GetLastError();
    return std::nullopt;
  }
  return buffer;
}

// The first token of `rest` between separators: leading separators are
// skipped, the token ends at the next one.
std::u16string_view FirstToken(std::u16string_view rest, std::u16string_view separators) {
  // For "host:80/path" with separators "/:" the token is "host". For "srv\share" with "\" it is
  // "srv". Text made only of separators gives an empty token.
  const std::size_t start = rest.find_first_not_of(separators);
  if (start == std::u16string_view::npos) return {};
  const std::size_t end = rest.find_first_of(separators, start);
  return rest.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
}

// The name path: the host of an http:// port or the server of a share.
BOOL AddressFromName(std::u16string_view token, std::u16string& address) {
  const std::optional<std::string> host = platform::WideToAnsi(token);
  const std::optional<std::string> resolved = host ? ResolveHostToIPv4(*host) : std::nullopt;
  // A name that does not convert to the ANSI code page fails the same way as one that does not
  // resolve: FALSE with kHostNotFound.
  if (!resolved) {
    SetLastError(kHostNotFound);
    return FALSE;
  }
  // A resolved address that does not convert back becomes an empty string, and the call still
  // returns TRUE.
  address = platform::AnsiToWide(*resolved).value_or(u"");
  return TRUE;
}

// Asks the port monitor behind `xcv_name` for the port's address.
// ERROR_SUCCESS with the address, else the error of the failing step.
DWORD AskPortMonitor(const std::u16string& xcv_name, std::u16string& address) {
  // OpenPrinterW takes a non-const name, so the text is copied into a buffer that can be written.
  std::u16string name = xcv_name;
  HANDLE xcv = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, kXcvAccess};
  if (!OpenPrinterW(name.data(), &xcv, &defaults)) {
    const DWORD error = GetLastError();
    LogErrorAt(__LINE__, u"GetIPAddress Xcv OpenPrinter() Error");
    LogLastError(error);
    return error;
  }
  DWORD needed = 0;
  DWORD status = 0;
  // This first call has no output buffer, so it only measures: `needed` receives the size of the
  // answer in bytes.
  if (!XcvDataW(xcv, u"IPAddress", nullptr, 0, nullptr, 0, &needed, &status)) {
    const DWORD error = GetLastError();
    LogLine(u"GetIPAddress XcvData(hXcv) Error GetLastError()=%d\r\n", static_cast<int>(error));
    ClosePrinter(xcv);
    return error;
  }
  LogLine(u"GetIPAddress XcvData(hXcv) cbOutputNeeded=%u\r\n", needed);
  std::vector<BYTE> output(needed, 0);
  DWORD error = ERROR_SUCCESS;
  // Zero bytes needed means the monitor gave nothing. Its status becomes the error, or
  // ERROR_INVALID_DATA when that status is success.
  if (needed == 0) {
    error = status != ERROR_SUCCESS ? status : ERROR_INVALID_DATA;
  } else if (!XcvDataW(xcv, u"IPAddress", nullptr, 0, output.data(), needed, &needed, &status)) {
    error = GetLastError();
  } else if (status != ERROR_SUCCESS) {
    error = status;
  }
  // The channel is closed on every path after the data calls, and before the error is logged.
  ClosePrinter(xcv);
  if (error != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetIPAddress XcvData() Error");
    LogLastError(error);
    return error;
  }
  // The answer is UTF-16 with its terminator; it is read no further than
  // the bytes it came in.
  std::u16string text(output.size() / sizeof(WCHAR), u'\0');
  std::memcpy(text.data(), output.data(), text.size() * sizeof(WCHAR));
  // The text is cut at the first NUL, or kept whole when there is none. An odd trailing byte was
  // already dropped by the division into WCHARs.
  text.resize(std::min(text.find(u'\0'), text.size()));
  if (text.empty()) return ERROR_INVALID_DATA;
  address = text;
  return ERROR_SUCCESS;
}

// The standard path: the queue's port among the server's ports, asked at
// its port monitor when it is a TCP/IP port.
BOOL AddressFromPortMonitor(const PRINTER_INFO_2W& info, std::u16string& address, WORD* kind) {
  std::u16string server_part;
  std::u16string server;
  // For a queue that is not local, the server name picks whose ports are enumerated and, followed
  // by a backslash, begins the XCV name: server S and port P give "S\,XcvPort P". A local queue
  // gives ",XcvPort P".
  if ((info.Attributes & PRINTER_ATTRIBUTE_LOCAL) == 0) {
    LogLine(u"GetIPAddress Client\r\n");
    server = std::u16string(Text(info.pServerName));
    server_part = server + u"\\";
    LogLine(u"GetIPAddress lpServerName=%s,csServerName=%s\r\n", server, server_part);
  }
  // A null server name enumerates the local machine's ports.
  LPWSTR enum_name = server.empty() ? nullptr : server.data();
  DWORD needed = 0;
  DWORD count = 0;
  // This sizing call only fills `needed`. The buffer holds at least one PORT_INFO_2W, and the
  // second call's result decides success.
  EnumPortsW(enum_name, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> ports(std::max<DWORD>(needed, sizeof(PORT_INFO_2W)), 0);
  if (!EnumPortsW(enum_name, 2, ports.data(), static_cast<DWORD>(ports.size()), &needed, &count)) {
    const DWORD error = GetLastError();
    LogErrorAt(__LINE__, u"GetIPAddress EnumPorts() Error");
    LogLastError(error);
    SetLastError(error);
    return FALSE;
  }
  const std::u16string_view port_name = Text(info.pPortName);
  const auto* port = reinterpret_cast<const PORT_INFO_2W*>(ports.data());
  // The count is capped at the number of records the buffer can hold, so the loop never reads past
  // it.
  const DWORD listed = std::min<DWORD>(count, static_cast<DWORD>(ports.size() / sizeof(PORT_INFO_2W)));
  DWORD first_error = ERROR_SUCCESS;
  // Every port whose name equals the queue's port and whose monitor is the TCP/IP monitor is asked
  // in turn. The first success returns at once; if none succeeds, the first failure's error is
  // kept.
  for (DWORD i = 0; i < listed; ++i) {
    LogLine(u"GetIPAddress PORT [%s] [%s]\r\n", Text(port[i].pPortName), port_name);
    if (!EqualIgnoringAsciiCase(Text(port[i].pPortName), port_name)) {
      LogLine(u"GetIPAddress PORT not seme\r\n");
      continue;
    }
    LogLine(u"GetIPAddress PORT seme\r\n");
    if (!EqualIgnoringAsciiCase(Text(port[i].pMonitorName), platform::kTcpMonitorName)) {
      LogLine(u"GetIPAddress Minitoe Name(TCPMON.DLL)  not seme\r\n");
      continue;
    }
    LogLine(u"GetIPAddress Monitor Name seme\r\n");
    const std::u16string xcv_name = server_part + u",XcvPort " + std::u16string(port_name);
    LogLine(u"GetIPAddress XcvName=%s\r\n", xcv_name);
    const DWORD error = AskPortMonitor(xcv_name, address);
    if (error == ERROR_SUCCESS) {
      if (kind != nullptr) *kind = ADDRKIND_TCPIP_PORT;
      SetLastError(ERROR_SUCCESS);
      return TRUE;
    }
    if (first_error == ERROR_SUCCESS) first_error = error;
  }
  SetLastError(first_error);
  return FALSE;
}

}  // namespace

BOOL GetIPAddress(HANDLE printer, std::u16string& address, WORD* kind) {
  LogLine(u"// GetIPAddress START\r\n");
  // The last error starts cleared. Each branch below leaves its own code, which is saved after the
  // branch.
  SetLastError(ERROR_SUCCESS);
  DWORD error = ERROR_SUCCESS;
  const std::optional<std::vector<BYTE>> buffer = ReadPrinterInfo2(printer, error);
  if (!buffer) {
    LogErrorAt(__LINE__, u"GetIPAddress GetPrinter() Error");
    LogLastError(error);
    SetLastError(error);
    return FALSE;
  }
  PRINTER_INFO_2W info{};
  // Only the fixed part is copied. Its string pointers still point into `buffer`, which lives
  // until the function returns, so the views taken from them stay valid.
  std::memcpy(&info, buffer->data(), sizeof(info));
  const std::u16string_view port_name = Text(info.pPortName);
  LogLine(u"GetIPAddress GetPrinter(OK) PrinterInfo_2->pPortName=%s\r\n", port_name);

  std::u16string found;
  BOOL result = FALSE;
  if (StartsWithIgnoringAsciiCase(port_name, u"http://") || StartsWithIgnoringAsciiCase(port_name, u"\\\\")) {
    LogLine(u"GetIPAddress (bNotStandard==TRUE)\r\n");
    const bool http = StartsWithIgnoringAsciiCase(port_name, u"http://");
    const std::u16string_view rest = port_name.substr(http ? 7 : 2);
    const std::u16string_view token = FirstToken(rest, http ? u"/:" : u"\\");
    result = AddressFromName(token, found);
    if (result) {
      SetLastError(ERROR_SUCCESS);
      if (kind != nullptr) *kind = http ? ADDRKIND_HTTP_URL : ADDRKIND_UNC_SHARE;
    }
  } else {
    LogLine(u"GetIPAddress (bNotStandard==FALSE)\r\n");
    result = AddressFromPortMonitor(info, found, kind);
  }
  // The logging below may change the last error, so it is saved here and restored just before the
  // return.
  const DWORD left = GetLastError();
  if (result) {
    // `address` is written only on success; on failure the caller's string is left as it was.
    address = found;
    LogLine(u"  GetIPAddress *pcsIPAddress=%s\r\n", address);
  }
  LogLine(u"///GetIPAddress END bRet=%d IPAddress=%s\r\n", result, found);
  SetLastError(left);
  return result;
}

}  // namespace pellamy
