/*
 * Talks to a device through a command library loaded at run time. The constructor loads the
 * library, fills its operation table, then makes one command document and one connection. Each
 * XMLCMD_ method builds a request in that document through Post, posts it, and reads RESULT and
 * other tags from the answer left in the same document, so XMLCMD_GetUserList and UsersInAnswer
 * read the last post. Release tears down the handles through the table before freeing the library.
 */
#include "http_xml_client.h"

#include <algorithm>

#include "auth_log.h"
#include "module_folder.h"
#include "platform/base/code_page.h"
#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/kernel/module.h"
#include "text_convert.h"

// The order must match UserAuthTag, whose values are the indexes the document uses for these
// names.
const LPCSTR UserAuthTagNames[18] = {
    "REQUEST", "RESPONSE", "RESULT",   "SECURITYPOLICY", "COUNT",       "CODE",     "COMMAND",   "TYPE",
    "PARAM",   "USER_NAME", "PASSWORD", "DETAILS",        "USER",        "USERID",   "DISPLAYNAME", "USERNAME",
    "USERGROUP", nullptr,
};

IMPLEMENT_DYNAMIC(CUserAuthenHttpXml, CObject)

namespace {

// The table size this library is built against.
constexpr DWORD kTableBytes = sizeof(HTTPXMLAPI);
// The build stops if the table's size changes, because this size is what GetHTTPXML is told to
// fill.
static_assert(kTableBytes == 448);

// Time-outs of every device request.
constexpr DWORD kConnectTimeoutMs = 20000;
constexpr DWORD kConnectRetries = 0;
constexpr DWORD kSendTimeoutMs = 30000;
constexpr DWORD kReceiveTimeoutMs = 30000;

constexpr char16_t kSuccess[] = u"SUCCESS";
constexpr char16_t kNetworkMode[] = u"FAIL_IS_NETWORK_MODE";

std::string Ansi(std::u16string_view text) { return platform::WideToAnsi(text).value_or(std::string()); }

}  // namespace

CUserAuthenHttpXml::CUserAuthenHttpXml(std::u16string_view address) {
  if (!BindHttpXml()) {
    // The caller learns of the failure through failed(); the object still exists, and its
    // destructor releases whatever was made.
    m_bSetupFailed = 1;
    SetLastError(AUTHERR_PARAMETER);
    return;
  }
  if (!OpenConnection(address)) {
    m_bSetupFailed = 1;
    SetLastError(AUTHERR_COMMUNICATION);
  }
}

CUserAuthenHttpXml::~CUserAuthenHttpXml() { Release(); }

// Handles are deleted through the table before the library is freed, since the table's functions
// live in it. Everything is then nulled, so a second call, as the destructor makes after a failed
// bind, finds nothing to do.
void CUserAuthenHttpXml::Release() {
  if (m_hNet != nullptr && m_api.ObjDeleteNet != nullptr) m_api.ObjDeleteNet(m_hNet);
  if (m_hCmd != nullptr && m_api.ObjDelete != nullptr) m_api.ObjDelete(m_hCmd);
  m_hNet = nullptr;
  m_hCmd = nullptr;
  if (m_hTrennic != nullptr) FreeLibrary(m_hTrennic);
  m_hTrennic = nullptr;
  m_api = HTTPXMLAPI{};
}

BOOL CUserAuthenHttpXml::BindHttpXml() {
  m_api = HTTPXMLAPI{};
  m_hTrennic = pellamy::LoadBesideModule(u"Trennic.dll");
  GETHTTPXMLPROC get_table =
      m_hTrennic ? reinterpret_cast<GETHTTPXMLPROC>(GetProcAddress(m_hTrennic, "GetHTTPXML")) : nullptr;
  // The table counts only when GetHTTPXML exists and reports success; otherwise Release unloads
  // the library and clears the table.
  if (get_table != nullptr && get_table(&m_api, kTableBytes)) return TRUE;
  Release();
  return FALSE;
}

BOOL CUserAuthenHttpXml::OpenConnection(std::u16string_view address) {
  m_hCmd = m_api.CmdCreate(UserAuthTagNames);
  // The connection is made only once the document exists; the address goes to the library as ANSI
  // text, empty when it does not convert.
  if (m_hCmd != nullptr) {
    const std::string host = Ansi(address);
    m_hNet = m_api.NetCreate(host.c_str());
  }
  if (m_hNet != nullptr) {
    m_api.NetSetTimeouts(m_hNet, kConnectTimeoutMs, kConnectRetries, kSendTimeoutMs, kReceiveTimeoutMs);
    return TRUE;
  }
  // On failure the document is deleted, so the object holds neither handle.
  if (m_hCmd != nullptr) m_api.ObjDelete(m_hCmd);
  m_hCmd = nullptr;
  return FALSE;
}

BOOL CUserAuthenHttpXml::Post(WORD port, BOOL ssl, const char* command, const char* path,
                              std::span<const Param> params) {
  // Reset first so the request does not carry the previous answer. The tree built is
  // REQUEST{COMMAND, PARAM{one element per param}}, with no PARAM block for an empty list.
  m_api.CmdReset(m_hCmd);
  if (m_api.CmdBeginElement(m_hCmd, kTagRequest) != nullptr) {
    m_api.CmdAddElement(m_hCmd, kTagCommand, command);
    if (!params.empty() && m_api.CmdBeginElement(m_hCmd, kTagParam) != nullptr) {
      for (const Param& param : params) {
        HXMLNODE node = m_api.CmdAddElement(m_hCmd, param.tag, param.text.c_str());
        if (param.encrypt) m_api.NodeSetEncrypt(node, 1);
      }
      m_api.CmdEndElement(m_hCmd);
    }
    m_api.CmdEndElement(m_hCmd);
  }
  m_api.NetSetSecure(m_hNet, ssl);
  // Any return but 1 is a failed post; otherwise the answer is now in the document for the reads
  // that follow.
  if (m_api.NetPostXml(m_hNet, port, path, m_hCmd) != 1) {
    SetLastError(AUTHERR_COMMUNICATION);
    return FALSE;
  }
  return TRUE;
}

std::u16string CUserAuthenHttpXml::GetNodeText(HXMLNODE node) {
  LPCSTR text = node != nullptr ? m_api.NodeGetText(node) : nullptr;
  if (text == nullptr) return {};
  return platform::AnsiToWide(std::string_view(text)).value_or(std::u16string());
}

std::u16string CUserAuthenHttpXml::GetTagText(int tag) { return GetNodeText(m_api.CmdFindFirst(m_hCmd, tag)); }

BOOL CUserAuthenHttpXml::IsResult(std::u16string_view word) {
  HXMLNODE result = m_api.CmdFindFirst(m_hCmd, kTagResult);
  return result != nullptr && GetNodeText(result) == word;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetMachineSettings(WORD port, BOOL ssl, int& policy) {
  if (!Post(port, ssl, "GETMACHINESETTINGS", "/cgi-bin/GetMachineSettings.cgi", {})) return FALSE;
  // A RESULT other than SUCCESS fails without setting a last error here.
  if (!IsResult(kSuccess)) return FALSE;
  int value = 0;
  if (!m_api.NodeGetInt(m_api.CmdFindFirst(m_hCmd, kTagSecurityPolicy), &value)) return FALSE;
  policy = value;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserListNum(WORD port, BOOL ssl, int& count) {
  if (!Post(port, ssl, "GETUSERLIST", "/cgi-bin/GetUserList.cgi", {})) return FALSE;
  // A device in network mode answers with this RESULT: it counts as success with no users, and it
  // sets the network-mode flag.
  if (IsResult(kNetworkMode)) {
    count = 0;
    m_bNetworkMode = 1;
    return TRUE;
  }
  if (!IsResult(kSuccess)) return FALSE;
  int value = 0;
  if (!m_api.NodeGetInt(m_api.CmdFindFirst(m_hCmd, kTagCount), &value)) return FALSE;
  count = value;
  return TRUE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserList(std::span<USERINFOW> users) {
  int count = 0;
  // COUNT is read from the answer already in the document, so this must follow
  // XMLCMD_GetUserListNum with no post between; an unreadable COUNT counts as zero.
  if (!m_api.NodeGetInt(m_api.CmdFindFirst(m_hCmd, kTagCount), &count)) count = 0;
  // A negative COUNT fails, and zero succeeds with nothing filled.
  if (count < 1) return count == 0;
  // The records filled are bounded by the caller's array and by the USER
  // elements the answer holds, whatever COUNT says.
  const std::size_t wanted = std::min(static_cast<std::size_t>(count), users.size());
  std::size_t filled = 0;
  for (HXMLNODE user = m_api.CmdFindFirst(m_hCmd, kTagUser); user != nullptr && filled < wanted;
       user = m_api.CmdFindNext(m_hCmd, kTagUser)) {
    // A child missing from a USER element leaves that field empty.
    std::u16string display_name, user_name, user_group;
    const int children = m_api.NodeGetChildCount(user);
    for (int i = 0; i < children; ++i) {
      HXMLNODE child = m_api.NodeGetChild(user, i);
      switch (m_api.NodeGetTag(child)) {
        case kTagDisplayName: display_name = GetNodeText(child); break;
        case kTagUserName: user_name = GetNodeText(child); break;
        case kTagUserGroup: user_group = GetNodeText(child); break;
        default: break;
      }
    }
    USERINFOW& record = users[filled++];
    pellamy::CopyWideIntoField(user_name, record.UserName);
    pellamy::CopyWideIntoField(display_name, record.DisplayName);
    pellamy::CopyWideIntoField(user_group, record.UserGroup);
  }
  // COUNT 5 with a three-record array fills three and returns FALSE; COUNT 3 with two USER
  // elements fills two and also returns FALSE.
  return filled == static_cast<std::size_t>(count);
}

std::size_t CUserAuthenHttpXml::UsersInAnswer() {
  std::size_t users = 0;
  for (HXMLNODE user = m_api.CmdFindFirst(m_hCmd, kTagUser); user != nullptr;
       user = m_api.CmdFindNext(m_hCmd, kTagUser)) {
    ++users;
  }
  return users;
}

BOOL CUserAuthenHttpXml::XMLCMD_Authenticate(WORD port, BOOL ssl, std::u16string_view user_name,
                                             std::u16string_view password) {
  Param params[] = {{kTagUser_Name, Ansi(user_name), false}, {kTagPassword, Ansi(password), true}};
  const BOOL posted = Post(port, ssl, "AUTHENTICATE", "/cgi-bin/Authenticate.cgi", params);
  // The ANSI copy of the password is wiped once posted, whether the post succeeded or not.
  SecureZeroMemory(params[1].text.data(), params[1].text.size());
  if (!posted) return FALSE;
  if (IsResult(kSuccess)) return TRUE;
  // A refusal sets AUTHERR_DEVICE_REFUSED; a failed post keeps Post's AUTHERR_COMMUNICATION.
  SetLastError(AUTHERR_DEVICE_REFUSED);
  return FALSE;
}

BOOL CUserAuthenHttpXml::XMLCMD_GetUserInfo(WORD port, BOOL ssl, std::u16string_view user_name,
                                            std::span<WCHAR, 68> display_name) {
  const Param params[] = {{kTagUserName, Ansi(user_name), false}};
  if (!Post(port, ssl, "GETUSERINFO", "/cgi-bin/GetUserInfo.cgi", params)) return FALSE;
  if (IsResult(kSuccess)) {
    const std::u16string name = GetTagText(kTagDisplayName);
    // An empty or missing DISPLAYNAME leaves the caller's buffer as it was.
    if (!name.empty()) pellamy::CopyWideIntoField(name, display_name);
    return TRUE;
  }
  if (IsResult(kNetworkMode)) {
    m_bNetworkMode = 1;
    return TRUE;
  }
  SetLastError(AUTHERR_DEVICE_REFUSED);
  return FALSE;
}
