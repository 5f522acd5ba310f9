// OpenAuthenticationDialog's login: printer and key, device address, port
// and scheme (with the reconnect loop), the user count and list, the login
// loop, the result completed, stored and returned.
#include "login_workflow.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "auth_dialogs.h"
#include "auth_log.h"
#include "classlib/win_app.h"
#include "http_xml_client.h"
#include "language_file.h"
#include "platform/base/format.h"
#include "platform/base/last_error.h"
#include "platform/registry.h"
#include "platform/user/message_box.h"
#include "printer_address.h"
#include "printer_key.h"
#include "text_convert.h"
#include "user_store.h"

namespace pellamy {

namespace {

// The texts of the login's messages.
constexpr UINT kTextNoAnswer = 10010;
constexpr UINT kTextFatal = 10011;
constexpr UINT kTextSystemError = 10012;
constexpr UINT kTextAccessError = 10013;
constexpr UINT kTextReconnect = 10014;
constexpr UINT kTextRefused = 10015;
constexpr UINT kTextErrorNumber = 10016;
constexpr UINT kTextNoUsers = 10017;
constexpr UINT kTextNotNetwork = 10018;
constexpr UINT kTextAsking = 10019;
constexpr UINT kTextSaving = 10020;

// SECURITYPOLICY 2: users type their ID (the device's edit mode).
constexpr int kPolicyEditMode = 2;
// The error number shown when the device's list could not be read.
constexpr int kListUnreadable = 0x20000003;

// The line that shows an error number, from text 10016 used as a format for `code`.
std::u16string ErrorNumberLine(int code) {
  return platform::FormatWide(platform::RuntimeFormat(LookupText(kTextErrorNumber)), code);
}

std::u16string TwoLines(const std::u16string& first, const std::u16string& second) {
  return platform::FormatWide(u"%s\n%s", first, second);
}

// Handles are logged as their address truncated to unsigned, for the 0x%08x fields of the start
// line.
unsigned HandleBits(const void* handle) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle)); }

// Runs the login steps in order for one OpenAuthenticationDialog call. A failing step logs, warns
// the user and sets error_to_leave before answering false, and Run stops at the first false.
class LoginWorkflow {
 public:
  LoginWorkflow(const LoginRequest& request, USERINFOW* user_info)
      : request_(request), user_info_(user_info), progress_(&owner_) {
    // The caller's window is attached only for the run and detached in the destructor, so the
    // window itself is not destroyed here.
    owner_.Attach(request.owner);
  }

  // The end step: always, however the run ended.
  ~LoginWorkflow() {
    progress_.Close();
    // The client goes before the printer, and the owner is detached last, after the progress
    // dialog that uses it is closed.
    client_.reset();
    printer_.reset();
    owner_.Detach();
  }

  BOOL Run();
  // Set by the failing step to the last error RunLoginWorkflow leaves; empty when no step set one.
  std::optional<DWORD> error_to_leave;

 private:
  int Warn(const std::u16string& text) {
    return MessageBoxW(owner_.m_hWnd, text.c_str(), AfxGetAppName(), MB_OK | MB_ICONWARNING);
  }
  bool FindPrinter();
  bool ChooseConnection();
  bool ReadSettings();
  bool ChooseAndAuthenticate();
  bool Authenticate(bool log_call);
  void Complete();

  const LoginRequest& request_;
  USERINFOW* user_info_;
  CWnd owner_;
  CProgressDlg progress_;
  std::unique_ptr<OpenedPrinter> printer_;
  std::unique_ptr<CUserAuthenHttpXml> client_;
  std::u16string key_;
  std::u16string address_;
  Transfer transfer_;
  int policy_ = 0;
  std::vector<USERINFOW> users_;
  std::u16string user_name_;
  CString password_;
  std::u16string user_group_;
  std::u16string display_name_;
};

// Steps 2 to 4: the printer, its key and the device address.
bool LoginWorkflow::FindPrinter() {
  printer_ = std::make_unique<OpenedPrinter>(request_.printer_name);
  // An unopened printer shows the system-error text with the open error's number, which also
  // becomes the error left.
  if (!printer_->is_open()) {
    const DWORD error = printer_->open_error();
    LogText(u"  OpenAuthenticationDialog OpenPrinter() NG \r\n");
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog OpenPrinter() Error");
    Warn(TwoLines(LookupText(kTextSystemError), ErrorNumberLine(static_cast<int>(error))));
    error_to_leave = error;
    return false;
  }
  DWORD error = 0;
  const std::optional<std::u16string> guid = ReadPrinterGuid(printer_->get(), error);
  if (!guid) {
    LogText(u"  OpenAuthenticationDialog GetPrinterDataW() NG \r\n");
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog GetPrinterData() Error");
    LogLastError(error);
    Warn(platform::FormatWide(platform::RuntimeFormat(LookupText(kTextAccessError)), u"PrinterGUID"));
    error_to_leave = error;
    return false;
  }
  LogLine(u"  OpenAuthenticationDialog GetPrinterDataW cbNeeded=%d\r\n", static_cast<int>((guid->size() + 1) * 2));
  LogLine(u"  OpenAuthenticationDialog GetPrinterDataW OK csPrinterGUID=%s\r\n", *guid);
  // The user key derives from the printer's GUID and is used below for the stored port and the
  // user store.
  key_ = UserKeyText(*guid);
  // GetIPAddress fills address_ with the device address; a printer without one is told to the user
  // as not networked.
  if (!GetIPAddress(printer_->get(), address_, nullptr)) {
    error = GetLastError();
    LogText(u"  OpenAuthenticationDialog GetIPAddress() Error\r\n");
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog GetIPAddress() Error");
    LogLastError(error);
    Warn(LookupText(kTextNotNetwork));
    error_to_leave = error;
    return false;
  }
  return true;
}

// Steps 5 and 6: the port and scheme, and the device client.
bool LoginWorkflow::ChooseConnection() {
  // working_ssl is used only for the default; a caller's explicit port keeps the caller's ssl
  // until the check below.
  const BOOL working_ssl = request_.ssl_disabled ? FALSE : request_.ssl;
  if (request_.port != 0) {
    transfer_ = {request_.port, request_.ssl};
  } else if (const std::optional<DWORD> recent = ReadRecentTransfer(key_)) {
    LogLine(u"  OpenAuthenticationDialog (wPort==0) RegQueryValueExW(OK) dwDest=0x%08x\r\n", *recent);
    // The stored value packs the port in the high 16 bits and the ssl flag in the low 16:
    // 0x01BB0001 reads as port 443, secure.
    transfer_ = {static_cast<WORD>(*recent >> 16), static_cast<BOOL>(*recent & 0xFFFF)};
  } else {
    transfer_ = DefaultTransfer(0, working_ssl);
  }
  // A printer without secure communication is never asked to use it, be the
  // secure setting the caller's or one stored before.
  if (request_.ssl_disabled && transfer_.ssl) {
    // A stored 443 secure, with ssl disabled and no caller port, becomes port 80 plain.
    transfer_ = {request_.port != 0 ? request_.port : static_cast<WORD>(80), FALSE};
  }
  LogLine(u"  OpenAuthenticationDialog wConnPort=%d,bConnSSL=%d\r\n", static_cast<int>(transfer_.port),
          static_cast<int>(transfer_.ssl));
  // The client binds the library and opens the connection at once. Any set-up failure is shown as
  // an access error naming Trennic.dll, with AUTHERR_PARAMETER left.
  client_ = std::make_unique<CUserAuthenHttpXml>(address_);
  if (client_->failed()) {
    LogText(u"  OpenAuthenticationDialog CUserAuthenHttpXml() Error\r\n");
    Warn(platform::FormatWide(platform::RuntimeFormat(LookupText(kTextAccessError)), u"Trennic.dll"));
    error_to_leave = AUTHERR_PARAMETER;
    return false;
  }
  return true;
}

// Steps 7 to 9: the security policy, with the reconnect loop, and the port
// remembered.
bool LoginWorkflow::ReadSettings() {
  // When this read succeeds, the progress dialog stays open through the user-count request, and
  // ChooseAndAuthenticate closes it.
  progress_.Open(LookupText(kTextAsking).c_str());
  BOOL read = client_->XMLCMD_GetMachineSettings(transfer_.port, transfer_.ssl, policy_);
  bool declined = false;
  // The reconnect loop runs only when the caller's retry value is exactly 1; any other value fails
  // at once.
  if (!read && request_.retry == 1) {
    progress_.Close();
    // One dialog for the whole loop: it shows the values entered last.
    CUserAuthenCommDlg settings(&owner_, request_.extended);
    settings.m_nSecure = transfer_.ssl == 1 ? 1 : 0;
    // The dialog holds both ports: the current port fills the field of its scheme, and the other
    // field gets 80 or 443.
    settings.m_nHttpPort = transfer_.ssl == 1 ? 80 : transfer_.port;
    settings.m_nHttpsPort = transfer_.ssl == 1 ? transfer_.port : 443;
    while (!read) {
      if (MessageBoxW(owner_.m_hWnd, LookupText(kTextReconnect).c_str(), AfxGetAppName(),
                      MB_YESNO | MB_ICONQUESTION) != IDYES ||
          settings.DoModal() != IDOK) {
        declined = true;
        break;
      }
      // Secure is never chosen for a printer with ssl disabled, whatever the dialog says. Secure
      // with https port 8443 gives {8443, TRUE}, but with ssl disabled it gives {http port,
      // FALSE}.
      const bool secure = settings.m_nSecure == 1 && !request_.ssl_disabled;
      transfer_ = {static_cast<WORD>(secure ? settings.m_nHttpsPort : settings.m_nHttpPort), secure ? TRUE : FALSE};
      progress_.Open(LookupText(kTextAsking).c_str());
      read = client_->XMLCMD_GetMachineSettings(transfer_.port, transfer_.ssl, policy_);
      LogLine(u"  OpenAuthenticationDialog LOOP:bXMLCMD_Return=%d\r\n", static_cast<int>(read));
      if (!read) progress_.Close();
    }
  }
  if (!read) {
    // Read before the progress dialog closes and the log is written, so it is the failed request's
    // error.
    const DWORD error = GetLastError();
    progress_.Close();
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog XMLCMD_GetMachineSettings() Error");
    if (!declined) Warn(LookupText(kTextNoAnswer));
    error_to_leave = declined ? static_cast<DWORD>(AUTHERR_COMMUNICATION) : error;
    return false;
  }
  // The port that answered is remembered, whether or not the login succeeds.
  LSTATUS status = ERROR_SUCCESS;
  // A user key that cannot be made skips the write without failing the login.
  if (HKEY key = CreateUserKey(key_, status)) {
    WriteRecentTransfer(key, transfer_);
    RegCloseKey(key);
  }
  LogLine(u"  OpenAuthenticationDialog REG dwDest=0x%08x\r\n",
          (static_cast<DWORD>(transfer_.port) << 16) | static_cast<DWORD>(transfer_.ssl));
  return true;
}

// One password check at the device; a refusal is told and answers false.
bool LoginWorkflow::Authenticate(bool log_call) {
  progress_.Open(LookupText(kTextSaving).c_str());
  if (log_call) LogText(u"  OpenAuthenticationDialog Call HttpXmlCmd.XMLCMD_Authenticate\r\n");
  const BOOL accepted =
      client_->XMLCMD_Authenticate(transfer_.port, transfer_.ssl, user_name_, std::u16string_view(password_));
  if (log_call) LogText(accepted ? u"  OpenAuthenticationDialog Ninsyou OK\r\n" : u"  OpenAuthenticationDialog Ninsyou NG\r\n");
  progress_.Close();
  if (!accepted) Warn(LookupText(kTextRefused));
  return accepted != FALSE;
}

// Steps 10 to 13: the user count, the list and the login loop.
bool LoginWorkflow::ChooseAndAuthenticate() {
  int count = 0;
  // GETUSERLIST is posted once here; its answer stays in the client's document for UsersInAnswer
  // and XMLCMD_GetUserList below.
  if (!client_->XMLCMD_GetUserListNum(transfer_.port, transfer_.ssl, count)) {
    const DWORD error = GetLastError();
    progress_.Close();
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog XMLCMD_GetUserListNum() Error");
    Warn(LookupText(kTextNoAnswer));
    error_to_leave = error;
    return false;
  }
  const bool edit_mode = policy_ == kPolicyEditMode;
  // Zero users is allowed only in edit mode, where the user types the ID. Otherwise, or with a
  // negative count, the user is told there are no users and ERROR_SUCCESS is left.
  if (count < 1 && !(count == 0 && edit_mode)) {
    progress_.Close();
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog XMLCMD_GetUserListNum() Error (is 0)");
    Warn(LookupText(kTextNoUsers));
    error_to_leave = ERROR_SUCCESS;
    return false;
  }
  if (count >= 1) {
    // COUNT is the device's word: the records are never more than its
    // answer holds, so a list shorter than COUNT is a list not read.
    users_.assign(std::min(static_cast<std::size_t>(count), client_->UsersInAnswer()), USERINFOW{});
    // COUNT 4 with three USER elements gives a three-record list, so this size check fails and the
    // list is not read.
    const BOOL listed = users_.size() == static_cast<std::size_t>(count) && client_->XMLCMD_GetUserList(users_);
    progress_.Close();
    if (!listed) {
      LogErrorAt(__LINE__, u"OpenAuthenticationDialog XMLCMD_GetUserList() Error");
      Warn(TwoLines(LookupText(kTextFatal), ErrorNumberLine(kListUnreadable)));
      error_to_leave = ERROR_SUCCESS;
      return false;
    }
  } else {
    progress_.Close();
  }

  for (;;) {
    if (edit_mode) {
      if (!users_.empty()) LogText(u"  OpenAuthenticationDialog GETUSERLIST Edit-Mode\uFF08Ctrl+Alt+Del\uFF09\r\n");
      CUserAuthenEditModeDlg login(&owner_);
      if (login.DoModal() != IDOK) {
        error_to_leave = AUTHERR_CANCELLED;
        return false;
      }
      // The typed ID and password are cut to kUserIdChars and kPasswordChars before use.
      user_name_ = std::u16string_view(login.m_csUserId).substr(0, kUserIdChars);
      password_ = login.m_csPassword.Left(kPasswordChars);
      user_group_.clear();
      display_name_.clear();
      // In edit mode a listed user is still matched by the typed ID to fill the group and display
      // name; an unlisted ID leaves both empty.
      for (const USERINFOW& record : users_) {
        if (FieldText(record.UserName) != user_name_) continue;
        user_group_ = FieldText(record.UserGroup);
        display_name_ = FieldText(record.DisplayName);
        LogLine(u"  OpenAuthenticationDialog csUserGroup=%s\r\n", user_group_);
        LogLine(u"  OpenAuthenticationDialog csDisplayname=%s\r\n", display_name_);
        break;
      }
    } else {
      LogText(u"  OpenAuthenticationDialog GETUSERLIST Youkoso-Mode\r\n");
      CUserAuthenUserModeDlg login(&owner_);
      login.m_nUserCount = static_cast<int>(users_.size());
      login.m_pUsers = users_.data();
      // A cancelled dialog or a selection outside the list ends the login with AUTHERR_CANCELLED.
      if (login.DoModal() != IDOK || login.m_nSelected < 0 ||
          static_cast<std::size_t>(login.m_nSelected) >= users_.size()) {
        error_to_leave = AUTHERR_CANCELLED;
        return false;
      }
      const USERINFOW& chosen = users_[static_cast<std::size_t>(login.m_nSelected)];
      user_name_ = FieldText(chosen.UserName);
      user_group_ = FieldText(chosen.UserGroup);
      display_name_ = FieldText(chosen.DisplayName);
      password_ = login.m_csPassword.Left(kPasswordChars);
      LogLine(u"  OpenAuthenticationDialog csUseraccount=%s\r\n", user_name_);
      LogLine(u"  OpenAuthenticationDialog csUserGroup=%s\r\n", user_group_);
      LogLine(u"  OpenAuthenticationDialog csDisplayname=%s\r\n", display_name_);
    }
    // A refusal warns and repeats the loop with a fresh dialog; the loop ends only on success or
    // cancel.
    if (Authenticate(!users_.empty())) return true;
  }
}

// Steps 14 to 16: the result record, stored and returned.
void LoginWorkflow::Complete() {
  // Nothing is built when the result is neither saved nor returned.
  if (request_.save != 1 && user_info_ == nullptr) return;
  USERINFOW result{};
  CopyWideIntoField(user_name_, result.UserName);
  CopyWideIntoField(user_group_, result.UserGroup);
  bool network_mode = false;
  // Only an edit-mode login without a listed display name asks the device for it. A failed request
  // leaves the display name empty, and the network-mode flag is taken from the client only in this
  // case.
  if (policy_ == kPolicyEditMode && display_name_.empty()) {
    if (!client_->XMLCMD_GetUserInfo(transfer_.port, transfer_.ssl, user_name_, result.DisplayName)) {
      std::fill(std::begin(result.DisplayName), std::end(result.DisplayName), u'\0');
    }
    network_mode = client_->network_mode();
  } else {
    CopyWideIntoField(display_name_, result.DisplayName);
  }
  // The user and password are stored only when save is exactly 1.
  if (request_.save == 1) StoreAuthenticatedUser(key_, result, std::u16string_view(password_), network_mode);
  if (user_info_ != nullptr) *user_info_ = result;
}

BOOL LoginWorkflow::Run() {
  // Each step runs only if the one before succeeded; the destructor's clean-up runs on every path.
  if (!FindPrinter() || !ChooseConnection() || !ReadSettings() || !ChooseAndAuthenticate()) return FALSE;
  Complete();
  return TRUE;
}

}  // namespace

BOOL RunLoginWorkflow(const LoginRequest& request, USERINFOW* user) {
  LogText(u"// OpenAuthenticationDialog START\r\n");
  LogLine(u"   hWnd=0x%08x, wPort=%d, bSSL=%d, bRetry=%d, bSave=%d, pUserInfo=0x%08x\r\n", HandleBits(request.owner),
          static_cast<int>(request.port), static_cast<int>(request.ssl), static_cast<int>(request.retry),
          static_cast<int>(request.save), HandleBits(user));
  SetLastError(ERROR_SUCCESS);
  BOOL result = FALSE;
  std::optional<DWORD> error;
  // The workflow lives inside the try, so its destructor has closed dialogs and released the
  // printer before the error box of a caught exception is shown.
  try {
    LoginWorkflow workflow(request, user);
    result = workflow.Run();
    error = workflow.error_to_leave;
  } catch (CException* e) {
    e->Delete();
    const DWORD last = GetLastError();
    LogText(u"##OpenAuthenticationDialog Exception\r\n");
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog Exception");
    // The owner window is checked again, since the box must not be owned by a window that is gone;
    // without it the box has no owner.
    HWND owner = IsWindow(request.owner) ? request.owner : nullptr;
    const std::u16string text = TwoLines(LookupText(kTextSystemError), ErrorNumberLine(static_cast<int>(last)));
    MessageBoxW(owner, text.c_str(), AfxGetAppName(), MB_OK);
    SetLastError(last);
    result = FALSE;
  }
  // A failing step's chosen error is set last, after the destructor's clean-up calls.
  if (error) SetLastError(*error);
  LogLine(u"///OpenAuthenticationDialog END bRet=%d\r\n", static_cast<int>(result));
  return result;
}

}  // namespace pellamy
