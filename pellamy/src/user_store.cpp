/*
 * Reads and writes the registry values that remember a device login for each printer queue of the
 * current user. Writers get the key from CreateUserKey and write values in a fixed order,
 * encrypting the password through a CUserAuthenCodec created and deleted for each use. Readers
 * find the key from the printer name through FindUserKey and open it read-only. Key closes every
 * handle it holds when it leaves scope. The Transfer helpers pack the port into the high 16 bits
 * and the SSL flag into the low 16 bits of one DWORD.
 */
#include "user_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "auth_log.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/registry.h"
#include "printer_key.h"
#include "text_convert.h"
#include "user_codec.h"

namespace pellamy {
namespace {

constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;  // 0x2001F
constexpr char16_t kUserName[] = u"UserName";
constexpr char16_t kDisplayName[] = u"DisplayName";
constexpr char16_t kUserGroup[] = u"UserGroup";
constexpr char16_t kPassword[] = u"Password";
constexpr char16_t kOptionFlags[] = u"OptionFlags";
constexpr char16_t kRecentTransfer[] = u"Recent Transfer";
// The network-mode bit of OptionFlags.
constexpr DWORD kOptionNetworkMode = 1;

// A registry key closed with the object.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY key) : key_(key) {}
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // The key is opened under HKEY_CURRENT_USER. `key_` is overwritten without closing an earlier
  // handle, so each Key is opened at most once.
  LSTATUS Open(std::u16string_view path, REGSAM access) {
    const std::u16string text(path);
    return RegOpenKeyExW(HKEY_CURRENT_USER, text.c_str(), 0, access, &key_);
  }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

LSTATUS WriteText(HKEY key, const char16_t* name, std::span<const WCHAR> field) {
  // size_bytes covers the whole span, terminator and any padding included: a 68-character field
  // writes 136 bytes.
  return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(field.data()),
                        static_cast<DWORD>(field.size_bytes()));
}

LSTATUS WriteDword(HKEY key, const char16_t* name, DWORD value) {
  return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// A value read into a field of exactly its size; a value that does not fit
// fails the read.
LSTATUS ReadField(HKEY key, const char16_t* name, std::span<WCHAR> field) {
  DWORD type = 0;
  DWORD size = static_cast<DWORD>(field.size_bytes());
  // RegQueryValueExW fails, typically with ERROR_MORE_DATA, when the stored value is larger than
  // the field, so an oversized value is never cut short.
  return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(field.data()), &size);
}

LSTATUS ReadDword(HKEY key, const char16_t* name, DWORD& value) {
  DWORD type = 0;
  DWORD size = sizeof(value);
  DWORD read = 0;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&read), &size);
  // A value that exists but has another size is reported as ERROR_INVALID_DATA. `value` changes
  // only on a full four-byte read.
  if (status == ERROR_SUCCESS && size != sizeof(value)) return ERROR_INVALID_DATA;
  if (status == ERROR_SUCCESS) value = read;
  return status;
}

// The encrypted password keyed by the user name, with its terminator.
LSTATUS WritePassword(HKEY key, std::u16string_view password, std::u16string_view user_name) {
  CUserAuthenCodec* codec = new CUserAuthenCodec();
  WCHAR* sealed = nullptr;
  int length = 0;
  LSTATUS status = ERROR_INVALID_FUNCTION;
  // When the codec cannot load or encrypt, the status stays ERROR_INVALID_FUNCTION and no Password
  // value is written.
  if (codec->EncryptPassword(password, user_name, sealed, length)) {
    std::vector<WCHAR> text(sealed, sealed + length);
    // The codec's length has no terminator, so one is added. For example, length 5 becomes 6
    // units, and 12 bytes are written.
    text.push_back(u'\0');
    status = WriteText(key, kPassword, text);
  }
  // Called on both paths; a null `sealed` is a no-op per the codec's contract.
  codec->FreeCodecText(sealed);
  delete codec;
  return status;
}

std::u16string Op(std::u16string_view operation, std::u16string_view call) {
  return std::u16string(operation) + u" " + std::u16string(call);
}

}  // namespace

Transfer DefaultTransfer(WORD requested_port, BOOL requested_ssl) {
  if (requested_port != 0) return {requested_port, requested_ssl};
  // Only a flag of exactly 1 picks 443. Any other value, including other nonzero ones, picks 80,
  // and the flag is passed on unchanged.
  return {static_cast<WORD>(requested_ssl == 1 ? 443 : 80), requested_ssl};
}

Transfer ChooseTransfer(std::u16string_view key_text, WORD requested_port, BOOL requested_ssl) {
  if (requested_port != 0) return {requested_port, requested_ssl};
  Key key;
  DWORD recent = 0;
  if (!key_text.empty() && key.Open(key_text, KEY_READ) == ERROR_SUCCESS &&
      ReadDword(key.get(), kRecentTransfer, recent) == ERROR_SUCCESS) {
    // The reverse of WriteRecentTransfer: 0x01BB0001 gives port 443 with SSL 1.
    return {static_cast<WORD>(recent >> 16), static_cast<BOOL>(recent & 0xFFFF)};
  }
  // A key that is missing or unreadable, or an empty key path, falls back to the 443/80 default.
  return DefaultTransfer(0, requested_ssl);
}

HKEY CreateUserKey(std::u16string_view key_text, LSTATUS& status) {
  HKEY parent = nullptr;
  status = RegCreateKeyExW(HKEY_CURRENT_USER, kPrintersKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr,
                           &parent, nullptr);
  if (status != ERROR_SUCCESS) return nullptr;
  // Only the parent's existence matters, so its handle is closed at once. The printer's key is
  // then created by its full path from HKEY_CURRENT_USER.
  RegCloseKey(parent);
  const std::u16string text(key_text);
  HKEY key = nullptr;
  status = RegCreateKeyExW(HKEY_CURRENT_USER, text.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kReadWrite, nullptr,
                           &key, nullptr);
  return status == ERROR_SUCCESS ? key : nullptr;
}

LSTATUS WriteRecentTransfer(HKEY key, Transfer transfer) {
  // For example, port 8443 with SSL 1 is stored as 8443 << 16 | 1 = 0x20FB0001. Only the low 16
  // bits of the flag survive.
  return WriteDword(key, kRecentTransfer, (static_cast<DWORD>(transfer.port) << 16) |
                                              (static_cast<DWORD>(transfer.ssl) & 0xFFFF));
}

BOOL StoreLogin(std::u16string_view key_text, Transfer transfer, const USERINFOW& user, std::u16string_view password,
                bool network_mode, std::u16string_view operation) {
  LSTATUS status = ERROR_SUCCESS;
  Key key(CreateUserKey(key_text, status));
  if (key.get() != nullptr) {
    status = WriteRecentTransfer(key.get(), transfer);
    if (status == ERROR_SUCCESS) status = WriteText(key.get(), kUserName, user.UserName);
    if (status == ERROR_SUCCESS) status = WriteText(key.get(), kDisplayName, user.DisplayName);
    if (status == ERROR_SUCCESS) status = WriteText(key.get(), kUserGroup, user.UserGroup);
    if (status == ERROR_SUCCESS) status = WritePassword(key.get(), password, FieldText(user.UserName));
    if (status == ERROR_SUCCESS) {
      status = WriteDword(key.get(), kOptionFlags, network_mode ? kOptionNetworkMode : 0);
    }
    // The values written before a failure stay, but never a password that
    // belongs to whoever was stored before.
    if (status != ERROR_SUCCESS) RegDeleteValueW(key.get(), kPassword);
  }
  // Every failure, including a failed value write, is logged under the RegCreateKeyEx message. The
  // real registry code follows through LogLastError.
  if (status != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, Op(operation, u"RegCreateKeyEx() Error"));
    LogLastError(static_cast<DWORD>(status));
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

std::optional<DWORD> ReadRecentTransfer(std::u16string_view key_text) {
  Key key;
  DWORD recent = 0;
  if (key_text.empty() || key.Open(key_text, KEY_READ) != ERROR_SUCCESS ||
      ReadDword(key.get(), kRecentTransfer, recent) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return recent;
}

void StoreAuthenticatedUser(std::u16string_view key_text, const USERINFOW& user, std::u16string_view password,
                            bool network_mode) {
  LSTATUS status = ERROR_SUCCESS;
  Key key(CreateUserKey(key_text, status));
  // A key that cannot be made writes nothing and leaves the last error as the registry calls left
  // it.
  if (key.get() == nullptr) {
    LogErrorAt(__LINE__, u"OpenAuthenticationDialog RegCreateKeyEx() Error");
    LogLastError(static_cast<DWORD>(status));
    return;
  }
  status = WriteText(key.get(), kUserName, user.UserName);
  if (status == ERROR_SUCCESS) status = WriteText(key.get(), kDisplayName, user.DisplayName);
  if (status == ERROR_SUCCESS) status = WriteText(key.get(), kUserGroup, user.UserGroup);
  if (status == ERROR_SUCCESS) status = WritePassword(key.get(), password, FieldText(user.UserName));
  if (status != ERROR_SUCCESS) RegDeleteValueW(key.get(), kPassword);
  // Written even after a failed earlier write, and its own result is ignored.
  WriteDword(key.get(), kOptionFlags, network_mode ? kOptionNetworkMode : 0);
}

BOOL GetAuthenticationUserInfo(std::u16string_view printer_name, USERINFOW& user) {
  LogLine(u"  GetAuthenticationUserInfo pszPrinterName %s\r\n", printer_name);
  SetLastError(ERROR_SUCCESS);
  const PrinterUserKey found = FindUserKey(printer_name, u"GetAuthenticationUserInfo", __LINE__);
  // FindUserKey has already logged the failure, and it decides what the last error says.
  if (!found.ok) return FALSE;
  Key key;
  if (key.Open(found.key, KEY_READ) != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetAuthenticationUserInfo RegOpenKeyEx() Error");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  USERINFOW read{};
  LSTATUS status = ReadField(key.get(), kUserName, read.UserName);
  if (status == ERROR_SUCCESS) status = ReadField(key.get(), kDisplayName, read.DisplayName);
  if (status == ERROR_SUCCESS) status = ReadField(key.get(), kUserGroup, read.UserGroup);
  if (status != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetAuthenticationUserInfo RegQueryValueEx() Error");
    LogLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  // A field read whole may lack its terminator; the caller's record always
  // has one.
  read.UserName[67] = read.DisplayName[67] = read.UserGroup[31] = u'\0';
  // The caller's record is assigned only after all three reads succeed, so a failure leaves it
  // untouched.
  user = read;
  return TRUE;
}

BOOL GetUserPassword(std::u16string_view printer_name, std::u16string_view user_name, LPWSTR buffer,
                     DWORD buffer_bytes, DWORD& needed) {
  const PrinterUserKey found = FindUserKey(printer_name, u"GetUserPassword", __LINE__);
  if (!found.ok) return FALSE;
  Key key;
  if (key.Open(found.key, KEY_READ) != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetUserPassword RegOpenKeyEx() Error");
    return FALSE;
  }
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for the size. A missing Password value fails here and is reported by
  // the check below.
  LSTATUS status = RegQueryValueExW(key.get(), kPassword, nullptr, &type, nullptr, &size);
  // One extra zeroed unit guarantees a terminator even if the stored bytes have none. For example,
  // 12 bytes give 7 units.
  std::vector<WCHAR> stored(size / sizeof(WCHAR) + 1, u'\0');
  if (status == ERROR_SUCCESS) {
    status = RegQueryValueExW(key.get(), kPassword, nullptr, &type, reinterpret_cast<LPBYTE>(stored.data()), &size);
  }
  if (status != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetUserPassword RegQueryValueEx() Error");
    LogLastError(static_cast<DWORD>(status));
    return FALSE;
  }
  const std::u16string_view sealed = FieldText(stored);
  // An empty stored password returns FALSE without logging and without changing the last error.
  if (sealed.empty()) return FALSE;

  CUserAuthenCodec* codec = new CUserAuthenCodec();
  WCHAR* clear = nullptr;
  int length = 0;
  const BOOL decrypted = codec->DecryptPassword(sealed, user_name, clear, length);
  BOOL result = FALSE;
  if (!decrypted) {
    // When the codec's library did not load, nothing is logged here and the last error is left as
    // it was.
    if (!codec->load_failed()) {
      LogErrorAt(__LINE__, u"GetUserPassword DecryptPassword() Error");
      SetLastError(AUTHERR_PARAMETER);
    }
  } else {
    // For example, a length of 8 gives needed = 16. A 14-byte buffer then fails with
    // ERROR_INSUFFICIENT_BUFFER, but `needed` still reports 16.
    needed = static_cast<DWORD>(length) * sizeof(WCHAR);
    if (length > 0 && buffer != nullptr && buffer_bytes >= needed) {
      std::memcpy(buffer, clear, needed);
      result = TRUE;
    } else {
      SetLastError(length > 0 ? ERROR_INSUFFICIENT_BUFFER : AUTHERR_PARAMETER);
    }
    // The clear text is wiped in the codec's own memory before it is released.
    SecureZeroMemory(clear, needed);
  }
  codec->FreeCodecText(clear);
  delete codec;
  return result;
}

void DeleteAuthenticationUserInfo(std::u16string_view printer_name) {
  const PrinterUserKey found = FindUserKey(printer_name, u"DeleteAuthenticationUserInfo", __LINE__);
  if (!found.ok) return;
  Key key;
  if (key.Open(found.key, kReadWrite) != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"DeleteAuthenticationUserInfo RegOpenKeyEx() Error");
    SetLastError(AUTHERR_PARAMETER);
    return;
  }
  struct Value {
    const char16_t* name;
    const char16_t* shown;
  };
  static constexpr Value kValues[] = {
      {kUserName, u"USERNAME"}, {kDisplayName, u"DISPLAYNAME"},         {kUserGroup, u"USERGROUP"},
      {kPassword, u"PASSWORD"}, {kRecentTransfer, u"Recent Transfer"}, {kOptionFlags, u"OptionFlag"},
  };
  LSTATUS last = ERROR_SUCCESS;
  // All six deletions are tried even after a failure, and each failure is logged with its display
  // name.
  for (const Value& value : kValues) {
    last = RegDeleteValueW(key.get(), value.name);
    if (last != ERROR_SUCCESS) {
      LogErrorAt(__LINE__, u"DeleteAuthenticationUserInfo RegDeleteKey() Error");
      LogLine(u"RegKey = [%s] ErrorCode = [%d]\r\n", value.shown, static_cast<int>(last));
    }
  }
  // Only the status of the final value, OptionFlags, reaches the last error. An earlier failure
  // followed by a successful last deletion shows up only in the log.
  if (last != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(last));
}

BOOL GetAuthenticationUserOptionFlags(std::u16string_view printer_name, DWORD& flags) {
  const PrinterUserKey found = FindUserKey(printer_name, u"GetAuthenticationUserOptionFlags", __LINE__);
  if (!found.ok) {
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  Key key;
  if (key.Open(found.key, KEY_READ) != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetAuthenticationUserOptionFlags RegOpenKeyEx() Error");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  if (ReadDword(key.get(), kOptionFlags, flags) != ERROR_SUCCESS) {
    LogErrorAt(__LINE__, u"GetAuthenticationUserOptionFlags RegQueryValueEx() Error");
    SetLastError(AUTHERR_PARAMETER);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetRecentTransferSetting(std::u16string_view printer_name, DWORD& setting) {
  // The caller's last error is saved because opening the printer and reading the registry below
  // can overwrite it.
  const DWORD error = GetLastError();
  std::optional<std::u16string> guid;
  {
    // The inner scope closes the printer before the registry key is opened.
    OpenedPrinter printer(printer_name);
    DWORD guid_error = 0;
    if (printer.is_open()) guid = ReadPrinterGuid(printer.get(), guid_error);
  }
  Key key;
  // Evaluated left to right, so a missing GUID never opens a key, and `setting` is written only by
  // a full read.
  const BOOL result = guid && key.Open(UserKeyText(*guid), KEY_READ) == ERROR_SUCCESS &&
                      ReadDword(key.get(), kRecentTransfer, setting) == ERROR_SUCCESS;
  // It sets no error of its own.
  SetLastError(error);
  return result;
}

}  // namespace pellamy
