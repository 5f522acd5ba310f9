// DeviceData::GetUserInfoAndPriIPAddress: the user, password and device
// address the authentication library keeps for the printer.
#include <cstring>

#include "brimlet/utilities.h"
#include "dorvisk/device_data.h"
#include "dorvisk/program_log.h"
#include "pellamy/pellamy.h"
#include "platform/kernel/module.h"

namespace {

constexpr char kFunction[] = "CDorviskApp::GetUserInfoAndPriIPAddress";
// The buffers the library fills, in characters.
constexpr DWORD kTextChars = 1024;

// The library loaded for one call and freed at its end.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(LPCWSTR name) : module_(LoadLibraryMyF(name)) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// A text the library wrote into `buffer`, read no further than the buffer.
CString TextOf(const WCHAR* buffer, std::size_t chars) {
  std::size_t length = 0;
  while (length < chars && buffer[length] != 0) ++length;
  return CString(buffer, static_cast<int>(length));
}

}  // namespace

BOOL DeviceData::GetUserInfoAndPriIPAddress() {
  using dorvisk::LogPrintfFunc;
  LogPrintfFunc(kFunction, u"Start!\n");
  m_strUserName.Empty();
  m_strPassword.Empty();
  m_strIPAddress.Empty();

  BOOL result = FALSE;
  {
    LoadedLibrary pellamy(u"Pellamy.dll");
    if (!pellamy.get()) {
      // Without the library the dialog goes on without user and device; the
      // fetches then have no address and send nothing.
      LogPrintfFunc(kFunction, u"Pellamy.dll does not load\n");
      return TRUE;
    }
    auto get_table = reinterpret_cast<PFN_GetAuthenticateAPI>(GetProcAddress(pellamy.get(), "GetAuthenticateAPIW"));
    AUTHENTICATEAPIW api{};
    if (!get_table) {
      LogPrintfFunc(kFunction, u"Error:not get proc address > GetAuthenticateAPI==NULL\n");
    } else if (!get_table(&api, sizeof api) || !api.GetAuthenticationUserInfo || !api.GetUserPassword ||
               !api.GetPrinterAddress) {
      LogPrintfFunc(kFunction, u"GetAuthenticateAPIW refuses the table\n");
    } else {
      USERINFOW user{};
      WCHAR buffer[kTextChars] = {};
      DWORD needed = 0;
      if (!api.GetAuthenticationUserInfo(m_strPrinterName, &user)) {
        LogPrintfFunc(kFunction, u"GetAuthenticationUserInfo error!\n");
      } else if (m_strUserName = TextOf(user.UserName, std::size(user.UserName)),
                 !api.GetUserPassword(m_strPrinterName, m_strUserName, buffer, sizeof buffer, &needed)) {
        LogPrintfFunc(kFunction, u"Password Get error!\n");
      } else {
        m_strPassword = TextOf(buffer, kTextChars);
        std::memset(buffer, 0, sizeof buffer);
        needed = 0;
        if (!api.GetPrinterAddress(m_strPrinterName, buffer, sizeof buffer, &needed)) {
          LogPrintfFunc(kFunction, u"GetPrinterAddress error!\n");
        } else {
          m_strIPAddress = TextOf(buffer, kTextChars);
          LogPrintfFunc(kFunction, u"Printer IP Address=%s size=%u\n", m_strIPAddress.GetString(), needed);
          result = TRUE;
        }
      }
      std::memset(buffer, 0, sizeof buffer);
    }
  }
  LogPrintfFunc(kFunction, u"UserName=%s,Password=********,Printer IP Address%s\n", m_strUserName.GetString(),
                m_strIPAddress.GetString());
  return result;
}
